// Car: steering with its reversal snap and return to centre, the pedals, the clamped speed with its
// constant drag, and turning and moving the transform only while the car moves.
#include "scene/Car.h"

#include "support/VectorNear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

const float kTolerance = 1e-4f;

// Compares the raw bytes of the two matrices, so it demands bit-for-bit equality; unlike ==, it
// also tells +0 from −0.
bool sameMatrix(const glm::mat4& a, const glm::mat4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

// --- Steering and pedals ---------------------------------------------------------------------

TEST(CarInput, SteeringTurnsSnapsAndReturnsToCentre)
{
    // The expected angles follow the rates the cases fix: 90 degrees a second for each unit of
    // input x, a clamp at ±90, and a return toward centre at 180 degrees a second when x is 0.
    struct Case {
        const char* what;
        float startAngle;
        glm::vec2 input;
        float dt;
        float expected;
    };
    // Worked cases: 30 + 90·0.1 = 39; from 45 a left input first snaps to 0 and then steps −90·0.1
    // = −9; from 10 with no input 10 − 180·0.01 = 8.2; input (0, 1) still returns, 30 − 180·0.1 =
    // 12; 3/180 s of return covers 3 degrees, more than the 2 left, so the angle stops at 0
    // instead of passing it.
    const Case cases[] = {
        {"full right for a second reaches full lock", 0, {1, 0}, 1.0f, 90},
        {"half input turns at 45 per second", 0, {0.5f, 0}, 1.0f, 45},
        {"a larger magnitude turns faster", 0, {2, 0}, 0.25f, 45},
        {"same side keeps adding", 30, {1, 0}, 0.1f, 39},
        {"reversal snaps to centre, then steps left", 45, {-1, 0}, 0.1f, -9},
        {"reversal from the left", -45, {1, 0}, 0.1f, 9},
        {"return stops at the centre from the right", 2, {0, 0}, 3.0f / 180.0f, 0},
        {"return stops at the centre from the left", -2, {0, 0}, 3.0f / 180.0f, 0},
        {"return runs at 180 per second", 10, {0, 0}, 0.01f, 8.2f},
        {"long frame, no input", 60, {0, 0}, 2.0f, 0},
        {"long frame, no input, from the left", -60, {0, 0}, 2.0f, 0},
        {"long frame, full right", 0, {1, 0}, 2.0f, 90},
        {"long frame, full left", 0, {-1, 0}, 2.0f, -90},
        {"dt 0 keeps the angle", 45, {1, 0}, 0.0f, 45},
        {"dt 0 still snaps on reversal", 45, {-1, 0}, 0.0f, 0},
        {"a pedal alone is no steering input", 30, {0, 1}, 0.1f, 12},
    };
    for (const Case& c : cases) {
        // A fresh car for each case, so no case inherits another's steering.
        Car car;
        car.steerAngle = c.startAngle;
        // Only ApplyInput runs here, so speed and transform take no part.
        car.ApplyInput(c.input, c.dt);
        EXPECT_NEAR(car.steerAngle, c.expected, 1e-4f) << c.what;
    }
}

TEST(CarInput, PedalsFollowTheSignOfInputY)
{
    struct Case {
        glm::vec2 input;
        float throttle, brake;
    };
    const Case cases[] = {{{0, 1}, 1, 0}, {{0, 0.5f}, 0.5f, 0}, {{0, -1}, 0, 1}, {{1, -0.75f}, 0, 0.75f}, {{0, 0}, 0, 0}};
    for (const Case& c : cases) {
        Car car;
        // Both pedals start at 0.3 so that a pedal the call leaves unset would show; positive y
        // becomes the throttle, negative y the brake as its magnitude, the other pedal goes to 0,
        // and input x changes neither.
        car.throttle = 0.3f;
        car.brake = 0.3f;
        car.ApplyInput(c.input, 0.1f);
        // Exact equality: the cases expect input y itself, unscaled.
        EXPECT_EQ(car.throttle, c.throttle) << "input y " << c.input.y;
        EXPECT_EQ(car.brake, c.brake) << "input y " << c.input.y;
    }
}

// --- Speed -----------------------------------------------------------------------------------

TEST(CarSpeed, PedalsAndConstantDragStayWithinZeroAndTopSpeed)
{
    // Rates the cases imply: full throttle nets 1.86 a second with drag included (half throttle
    // from 10 gives 10 + 0.5·3.86 − 2 = 9.93), drag alone removes 2 a second, the full brake
    // removes 10 a second in all, and the speed stays within [0, 36.1].
    struct Case {
        const char* what;
        float startSpeed;
        glm::vec2 input;
        float dt;
        float expected;
    };
    const Case cases[] = {
        {"full throttle from rest, one second", 0, {0, 1}, 1.0f, 1.86f},
        {"half throttle", 10, {0, 0.5f}, 1.0f, 9.93f},
        {"coasting removes 2 per second", 10, {0, 0}, 1.0f, 8},
        {"braking removes 10 per second", 20, {0, -1}, 0.5f, 15},
        {"braking stops at exactly 0", 1, {0, -1}, 1.0f, 0},
        {"drag alone cannot reverse", 0.5f, {0, 0}, 1.0f, 0},
        {"rest stays rest", 0, {0, 0}, 1.0f, 0},
        {"top speed is a hard limit", 36, {0, 1}, 1.0f, 36.1f},
        {"a long frame of throttle", 0, {0, 1}, 2.0f, 3.72f},
        {"dt 0 keeps the speed", 5, {1, 1}, 0.0f, 5},
    };
    for (const Case& c : cases) {
        Car car;
        car.speed = c.startSpeed;
        // Update, unlike ApplyInput, also changes the speed.
        car.Update(c.input, c.dt);
        EXPECT_NEAR(car.speed, c.expected, 1e-5f) << c.what;
    }
}

// 300 frames of 0.1 s is 30 s; at a net 1.86 a second the car reaches 36.1 after about 19.4 s, so
// the last hundred or so frames check that the limit holds without creeping past it or dropping.
TEST(CarSpeed, HoldingTheThrottleReachesTopSpeedAndNeverPassesIt)
{
    Car car;
    float previous = 0.0f;
    for (int frame = 0; frame < 300; ++frame) {
        car.Update(glm::vec2(0, 1), 0.1f);
        ASSERT_LE(car.speed, 36.1f) << "frame " << frame;
        ASSERT_GE(car.speed, previous) << "frame " << frame;
        previous = car.speed;
    }
    // Exact equality: the clamp must land on the limit itself, not merely near it.
    EXPECT_EQ(car.speed, 36.1f);
}

TEST(CarSpeed, BrakingToAStopNeverReverses)
{
    Car car;
    // At 10 a second, 12 runs out after 1.2 s, well inside the 40 frames of 0.05 s, so the later
    // frames test a car held at zero.
    car.speed = 12.0f;
    float lastZ = 0.0f;
    for (int frame = 0; frame < 40; ++frame) {
        car.Update(glm::vec2(0, -1), 0.05f);
        // z is the distance covered along the starting heading +z; a speed gone negative would
        // make it fall.
        float z = car.transform.getLocalPosition().z;
        ASSERT_GE(z, lastZ) << "the car moved backwards in frame " << frame;
        lastZ = z;
    }
    EXPECT_EQ(car.speed, 0.0f);
    // One more braking frame after the stop must not move the car at all.
    car.Update(glm::vec2(0, -1), 0.05f);
    EXPECT_EQ(car.transform.getLocalPosition().z, lastZ) << "a stopped car stays stopped";
}

// --- Turning and moving ----------------------------------------------------------------------

TEST(CarMotion, AStandingCarDoesNotTurnOrMove)
{
    Car car;
    glm::mat4 before = car.transform.getModelMatrix();
    // A full second of full right from rest reaches full lock as in the steering cases, but with
    // speed 0 neither heading nor position may change.
    car.Update(glm::vec2(1, 0), 1.0f);
    EXPECT_EQ(car.steerAngle, 90.0f);
    EXPECT_EQ(car.speed, 0.0f);
    // Bitwise, so not even a rounding change in the matrix is allowed.
    EXPECT_TRUE(sameMatrix(car.transform.getModelMatrix(), before));
    EXPECT_EQ(car.transform.getLocalRotation(), glm::vec3(0));
}

TEST(CarMotion, MovesAlongTheNewHeadingWithTheNewSpeed)
{
    // h is cos 45° and sin 45°, the components of a heading turned 45 degrees off +z.
    const float h = static_cast<float>(std::sqrt(0.5));
    struct Case {
        const char* what;
        float startAngle;
        glm::vec2 input;
        float yaw;
        glm::vec3 position;
    };
    // Speed 10, half a second of coasting: the speed falls to 9 and the step is 4.5.
    const Case cases[] = {
        {"straight ahead along +z", 0, {0, 0}, 0, {0, 0, 4.5f}},
        {"full right lock turns 45 degrees toward -x", 90, {1, 0}, -45, 4.5f * glm::vec3(-h, 0, h)},
        {"full left lock turns toward +x", -90, {-1, 0}, 45, 4.5f * glm::vec3(h, 0, h)},
    };
    // A position 4.5 along the turned heading shows the car turns first and then moves with the
    // speed already lowered to 9 (9·0.5 = 4.5, not 10·0.5 = 5); positive steering gives negative
    // yaw.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Car car;
        car.speed = 10.0f;
        car.steerAngle = c.startAngle;
        car.Update(c.input, 0.5f);
        EXPECT_NEAR(car.speed, 9.0f, 1e-5f);
        EXPECT_TRUE(near(car.transform.getLocalRotation(), glm::vec3(0, c.yaw, 0), kTolerance));
        EXPECT_TRUE(near(car.transform.getLocalPosition(), c.position, kTolerance));
    }
}

TEST(CarMotion, ZeroTimeStepLeavesTheTransformWhereItIs)
{
    Car car;
    car.transform.setLocalPosition(glm::vec3(3, 0, -2));
    car.transform.setLocalRotation(glm::vec3(0, 30, 0));
    car.speed = 5.0f;
    car.steerAngle = 45.0f;
    // Input (−1, −1) with dt 0: the reversal from 45 still snaps the steering to 0 and the brake
    // still reads 1, yet with no time passing the speed, position and rotation stay exactly as
    // set.
    car.Update(glm::vec2(-1, -1), 0.0f);
    EXPECT_EQ(car.steerAngle, 0.0f);
    EXPECT_EQ(car.brake, 1.0f);
    EXPECT_EQ(car.speed, 5.0f);
    EXPECT_EQ(car.transform.getLocalPosition(), glm::vec3(3, 0, -2));
    EXPECT_EQ(car.transform.getLocalRotation(), glm::vec3(0, 30, 0));
}

TEST(CarMotion, DrivingInCirclesStaysLevelOnTheGround)
{
    Car car;
    // 250 frames of full right and then 250 of half left, throttle held, at 30 frames a second.
    for (int frame = 0; frame < 500; ++frame)
        car.Update(glm::vec2(frame < 250 ? 1.0f : -0.5f, 1.0f), 1.0f / 30.0f);
    glm::vec3 rotation = car.transform.getLocalRotation();
    // Exact checks: turning may only touch yaw and moving must stay in the ground plane, so not
    // even rounding may leave y, pitch or roll non-zero.
    EXPECT_EQ(car.transform.getLocalPosition().y, 0.0f);
    EXPECT_EQ(rotation.x, 0.0f);
    EXPECT_EQ(rotation.z, 0.0f);
    EXPECT_NE(rotation.y, 0.0f);
    // The default scale is 1, so forward stays a unit vector however much yaw builds up.
    EXPECT_NEAR(glm::length(car.transform.getForward()), 1.0f, 1e-5f);
}

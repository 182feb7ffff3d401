// Camera: its view vectors, the clamps and the sign-keeping wrap of its setters, the follow and orbit
// placements, and the view and projection matrices built from them, mostly on the program's start
// camera (at the origin, looking along +x).
#include "scene/Camera.h"

#include "app/FrameClock.h"
#include "app/Input.h"

#include "support/VectorNear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Rows 0, 1 and 2 of a look-at matrix are right, up and -front. The stored up has no getter, but it is
// what the view matrix is built from, so a wrong up shows here.
glm::vec3 viewRow(const glm::mat4& view, int row) { return glm::vec3(view[0][row], view[1][row], view[2][row]); }

// Divides by w, the perspective divide, so the helper also works for projection matrices.
glm::vec3 transformPoint(const glm::mat4& m, glm::vec3 p)
{
    glm::vec4 r = m * glm::vec4(p, 1.0f);
    return glm::vec3(r) / r.w;
}

// A bitwise comparison, so even a change between 0 and -0 shows up as a difference.
bool sameBits(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

} // namespace

// --- Construction and view vectors -------------------------------------------------------------

TEST(CameraVectors, ConstructorLooksAlongYawAndPitchAndStartsFree)
{
    Camera camera = startCamera();
    // At yaw 0 and pitch 0, front is (1, 0, 0). Right is normalize(front x (0, 1, 0)) = (0, 0, 1).
    EXPECT_TRUE(near(camera.getFront(), glm::vec3(1, 0, 0)));
    EXPECT_TRUE(near(camera.getRight(), glm::vec3(0, 0, 1)));
    EXPECT_TRUE(near(viewRow(camera.getViewMatrix(), 1), glm::vec3(0, 1, 0)));
    EXPECT_EQ(camera.getMode(), CameraMode::Free);
    // The enum values are checked as numbers.
    EXPECT_EQ(static_cast<int>(CameraMode::Free), 0);
    EXPECT_EQ(static_cast<int>(CameraMode::Follow), 1);
    EXPECT_EQ(static_cast<int>(CameraMode::Orbit), 2);
}

TEST(CameraVectors, ConstructorStoresItsArgumentsWithoutClampOrWrap)
{
    // A yaw of 370 and a fov of 120 are kept as given, although the setters would wrap and clamp
    // them. Front still points at 10 degrees, because sine and cosine repeat every 360.
    Camera camera(glm::vec3(1, 2, 3), 0.0f, 370.0f, glm::vec3(0, 1, 0), 120.0f, 1.5f, 0.1f, 10.0f);
    EXPECT_EQ(camera.getYaw(), 370.0f);
    EXPECT_EQ(camera.getFov(), 120.0f);
    EXPECT_EQ(camera.getPosition(), glm::vec3(1, 2, 3));
    EXPECT_TRUE(near(camera.getFront(), glm::vec3(cosDeg(10), 0, sinDeg(10))));
}

TEST(CameraVectors, SetYawAndSetPitchRecomputeFrontRightAndUp)
{
    // h = sqrt(0.5), which is both the cosine and the sine of 45 degrees.
    const float h = static_cast<float>(std::sqrt(0.5));
    struct Case {
        float yaw, pitch;
        glm::vec3 front, right, up;
    };
    // The expected values follow front = (cos yaw cos pitch, sin pitch, sin yaw cos pitch), right
    // = normalize(front x (0, 1, 0)) and up = right x front. For example, yaw -90 and pitch -45
    // give front (0, -h, -h), right (1, 0, 0) and up (0, h, -h).
    const Case cases[] = {
        {-90, -45, {0, -h, -h}, {1, 0, 0}, {0, h, -h}},
        {90, 0, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {180, 0, {-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {0, 89, {cosDeg(89), sinDeg(89), 0}, {0, 0, 1}, {-sinDeg(89), cosDeg(89), 0}},
        {45, 30, {cosDeg(45) * cosDeg(30), sinDeg(30), sinDeg(45) * cosDeg(30)}, {-h, 0, h},
         {-cosDeg(45) * sinDeg(30), cosDeg(30), -sinDeg(45) * sinDeg(30)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "yaw " << c.yaw << ", pitch " << c.pitch);
        Camera camera = startCamera();
        camera.setYaw(c.yaw);
        camera.setPitch(c.pitch);
        EXPECT_TRUE(near(camera.getFront(), c.front));
        EXPECT_TRUE(near(camera.getRight(), c.right));
        glm::mat4 view = camera.getViewMatrix();
        // The view matrix rows must agree with the getters and with the stored up vector.
        EXPECT_TRUE(near(viewRow(view, 0), c.right));
        EXPECT_TRUE(near(viewRow(view, 1), c.up));
        EXPECT_TRUE(near(viewRow(view, 2), -c.front));
    }
}

// --- Clamps and wrapping ---------------------------------------------------------------------

TEST(CameraLimits, ClampValueTestsTheLowerBoundFirstWithStrictComparisons)
{
    struct Case {
        float value, low, high, expected;
    };
    // A value equal to a bound fails both strict tests and is returned unchanged: 0 in [0, 10]
    // gives 0. Crossed bounds {3, 5, 2}: since 3 < 5, the result is 5.
    const Case cases[] = {
        {5, 0, 10, 5},   {-1, 0, 10, 0}, {11, 0, 10, 10}, {0, 0, 10, 0}, {10, 0, 10, 10},
        // Crossed bounds: below low gives low, anything else gives high.
        {-1, 5, 2, 5},   {3, 5, 2, 5},   {5, 5, 2, 2},   {9, 5, 2, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clampValue(c.value, c.low, c.high), c.expected)
            << c.value << " in [" << c.low << ", " << c.high << "]";
    // NaN fails both comparisons, so it passes through unchanged.
    EXPECT_TRUE(std::isnan(clampValue(std::numeric_limits<float>::quiet_NaN(), 0, 10)));
}

TEST(CameraLimits, PitchAndFovAreClamped)
{
    struct Case {
        float argument, expected;
    };
    // Pitch is held to [-89, 89]. The bounds themselves pass unchanged.
    const Case pitches[] = {{95, 89}, {-100, -89}, {89, 89}, {-89, -89}, {12.5f, 12.5f}};
    for (const Case& c : pitches) {
        Camera camera = startCamera();
        camera.setPitch(c.argument);
        EXPECT_EQ(camera.getPitch(), c.expected) << "setPitch(" << c.argument << ")";
        // Front is built from the clamped pitch: 95 gives the vector for 89.
        EXPECT_TRUE(near(camera.getFront(), glm::vec3(cosDeg(c.expected), sinDeg(c.expected), 0)));
    }
    // Fov is held to [1, 100].
    const Case fovs[] = {{0.5f, 1}, {120, 100}, {45, 45}, {1, 1}, {100, 100}};
    for (const Case& c : fovs) {
        Camera camera = startCamera();
        camera.setFov(c.argument);
        EXPECT_EQ(camera.getFov(), c.expected) << "setFov(" << c.argument << ")";
    }
}

TEST(CameraLimits, YawWrapsKeepingItsSign)
{
    struct Case {
        float argument, expected;
    };
    // The remainder keeps the argument's sign, as fmod does: 370 gives 10, -450 gives -90, -370
    // gives -10 and 1090 gives 1090 - 3 * 360 = 10. 359.5 stays below 360 and is unchanged.
    const Case cases[] = {{370, 10}, {-450, -90}, {720, 0}, {-90, -90}, {359.5f, 359.5f}, {-370, -10}, {1090, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "angle " << c.argument);
        Camera camera = startCamera();
        camera.setYaw(c.argument);
        EXPECT_FLOAT_EQ(camera.getYaw(), c.expected);
        EXPECT_TRUE(near(camera.getFront(), glm::vec3(cosDeg(c.expected), 0, sinDeg(c.expected))));
        // Orbit yaw wraps the same way.
        camera.setOrbitYaw(c.argument);
        EXPECT_FLOAT_EQ(camera.getOrbitYaw(), c.expected);
    }
}

TEST(CameraLimits, OrbitPitchUsesTheLimitsInForceWhenItIsSet)
{
    // A fresh camera clamps orbit pitch to [1, 89] by default.
    Camera camera = startCamera();
    camera.setOrbitPitch(0.0f);
    EXPECT_EQ(camera.getOrbitPitch(), 1.0f) << "default lower limit";
    camera.setOrbitPitch(120.0f);
    EXPECT_EQ(camera.getOrbitPitch(), 89.0f) << "default upper limit";

    Camera fresh = startCamera();
    fresh.setOrbitPitchLimits(20.0f, 89.0f);
    // A fresh camera's orbit pitch is 0, and setting limits leaves the stored value as it is.
    EXPECT_EQ(fresh.getOrbitPitch(), 0.0f) << "new limits do not re-clamp";
    fresh.setOrbitPitch(10.0f);
    EXPECT_EQ(fresh.getOrbitPitch(), 20.0f);
    fresh.setOrbitPitch(95.0f);
    EXPECT_EQ(fresh.getOrbitPitch(), 89.0f);
    fresh.setOrbitPitch(45.0f);
    EXPECT_EQ(fresh.getOrbitPitch(), 45.0f);
}

// --- Modes -----------------------------------------------------------------------------------

TEST(CameraModes, OrbitPlacesTheCameraAndLooksAtTheTarget)
{
    const float r3 = static_cast<float>(std::sqrt(3.0));
    const float r2 = static_cast<float>(std::sqrt(2.0));
    struct Case {
        glm::vec3 target;
        float orbitYaw, orbitPitch;
        glm::vec3 position, front, right, up;
    };
    // The case-3 offset direction before normalising: for yaw -90 and pitch 20 it is (0, sin 20,
    // 1).
    const glm::vec3 away(0, sinDeg(20), 1);
    const float awayLength = std::sqrt(1.0f + sinDeg(20) * sinDeg(20));
    // The expected offsets are normalize(cos yaw, sin pitch, -sin yaw) times the distance 7. Yaw
    // -90 and pitch 45 give (0, h, 1) with length sqrt(1.5), which is (0, 1, sqrt 2) / sqrt 3. The
    // elevation is therefore asin(1 / sqrt 3), about 35 degrees, not 45.
    const Case cases[] = {
        {{0, 0, 0}, -90, 45, 7.0f * glm::vec3(0, 1, r2) / r3, -glm::vec3(0, 1, r2) / r3, {1, 0, 0},
         glm::vec3(0, r2, -1) / r3},
        {{0, 0, 0}, 0, 45, 7.0f * glm::vec3(r2, 1, 0) / r3, -glm::vec3(r2, 1, 0) / r3, {0, 0, -1},
         glm::vec3(-1, r2, 0) / r3},
        {{10, 0, 5}, -90, 20, glm::vec3(10, 0, 5) + 7.0f * away / awayLength, -away / awayLength, {1, 0, 0},
         glm::vec3(0, 1, -sinDeg(20)) / awayLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "orbit yaw " << c.orbitYaw << ", pitch " << c.orbitPitch);
        Transform target;
        target.setLocalPosition(c.target);
        Camera camera = startCamera();
        camera.setOrbit(&target, 7.0f);
        // The limits are set before the pitches, so 45 and 20 both lie inside [20, 89] and are
        // kept.
        camera.setOrbitPitchLimits(20.0f, 89.0f);
        camera.setOrbitYaw(c.orbitYaw);
        camera.setOrbitPitch(c.orbitPitch);
        // Position and view are only placed on update.
        camera.update();
        EXPECT_TRUE(near(camera.getPosition(), c.position));
        EXPECT_TRUE(near(camera.getFront(), c.front));
        EXPECT_TRUE(near(camera.getRight(), c.right));
        EXPECT_TRUE(near(viewRow(camera.getViewMatrix(), 1), c.up));
        // In view space the target lies 7 units straight ahead.
        EXPECT_TRUE(near(transformPoint(camera.getViewMatrix(), c.target), glm::vec3(0, 0, -7), 1e-4f));
    }
}

TEST(CameraModes, OrbitKeepsYawAndPitchAndFollowsAMovingTarget)
{
    Transform target;
    Camera camera = startCamera();
    camera.setYaw(30.0f);
    camera.setPitch(10.0f);
    camera.setOrbit(&target, 7.0f);
    camera.setOrbitYaw(-90.0f);
    camera.setOrbitPitch(45.0f);
    camera.update();
    glm::vec3 first = camera.getPosition();
    // Orbit placement leaves the stored free-look yaw and pitch alone.
    EXPECT_EQ(camera.getYaw(), 30.0f);
    EXPECT_EQ(camera.getPitch(), 10.0f);

    target.setLocalPosition(glm::vec3(3, 0, -4));
    camera.update();
    // Each update places the camera from the target's current position, so the camera moves by the
    // same (3, 0, -4).
    EXPECT_TRUE(near(camera.getPosition(), first + glm::vec3(3, 0, -4)));
}

TEST(CameraModes, FollowAddsTheOffsetInWorldAxesAndKeepsTheViewDirection)
{
    // The target has a non-zero rotation. The expected position ignores it, which shows the offset
    // uses world axes.
    Transform target(glm::vec3(10, 0, 5), glm::vec3(15, 123, -40), glm::vec3(1));
    Camera camera = startCamera();
    camera.setFollow(&target, glm::vec3(0, 2, 0.5f));
    // Yaw and pitch can still be set after setFollow, and they turn the view.
    camera.setYaw(90.0f);
    camera.setPitch(0.0f);
    glm::vec3 front = camera.getFront();
    camera.update();
    EXPECT_EQ(camera.getMode(), CameraMode::Follow);
    // (10, 0, 5) + (0, 2, 0.5).
    EXPECT_TRUE(near(camera.getPosition(), glm::vec3(10, 2, 5.5f)));
    // The update in follow mode leaves front bit for bit as it was.
    EXPECT_EQ(camera.getFront(), front);

    target.setLocalPosition(glm::vec3(-1, 1, 2));
    camera.update();
    EXPECT_TRUE(near(camera.getPosition(), glm::vec3(-1, 3, 2.5f)));
}

TEST(CameraModes, FreeUpdateChangesNothing)
{
    Camera camera = startCamera();
    camera.setPosition(glm::vec3(0.3f, 5.0f, 5.0f));
    camera.setYaw(-90.0f);
    camera.setPitch(-45.0f);
    glm::vec3 position = camera.getPosition(), front = camera.getFront(), right = camera.getRight();
    glm::mat4 view = camera.getViewMatrix();
    camera.update();
    glm::vec3 afterPosition = camera.getPosition(), afterFront = camera.getFront(), afterRight = camera.getRight();
    glm::mat4 afterView = camera.getViewMatrix();
    // Every value is compared bit for bit, so even a recomputation that gives the same numbers
    // within rounding would fail.
    EXPECT_TRUE(sameBits(&position, &afterPosition, sizeof position));
    EXPECT_TRUE(sameBits(&front, &afterFront, sizeof front));
    EXPECT_TRUE(sameBits(&right, &afterRight, sizeof right));
    EXPECT_TRUE(sameBits(&view, &afterView, sizeof view));
}

TEST(CameraModes, SwitchingModeRecomputesNothingUntilYawOrPitchIsSet)
{
    Transform target;
    Camera camera = startCamera();
    camera.setOrbit(&target, 7.0f);
    camera.setOrbitYaw(0.0f);
    camera.setOrbitPitch(45.0f);
    camera.update();
    glm::vec3 orbitFront = camera.getFront();
    glm::vec3 orbitPosition = camera.getPosition();

    camera.setFree();
    EXPECT_EQ(camera.getMode(), CameraMode::Free);
    // Changing the mode keeps the front and position the orbit left behind.
    EXPECT_EQ(camera.getFront(), orbitFront);
    EXPECT_EQ(camera.getPosition(), orbitPosition);
    camera.update();
    EXPECT_EQ(camera.getFront(), orbitFront);

    camera.setYaw(90.0f);
    // setYaw rebuilds front from the stored pitch. Orbit never changed that pitch, so it is still
    // the start pitch of 0, and yaw 90 gives (0, 0, 1).
    EXPECT_TRUE(near(camera.getFront(), glm::vec3(0, 0, 1)));
}

TEST(CameraModes, NullTargetLeavesTheCameraWhereItIs)
{
    for (CameraMode mode : {CameraMode::Follow, CameraMode::Orbit}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Camera camera = startCamera();
        camera.setPosition(glm::vec3(1, 2, 3));
        camera.setYaw(45.0f);
        if (mode == CameraMode::Follow)
            camera.setFollow(nullptr, glm::vec3(0, 2, 0.5f));
        else
            camera.setOrbit(nullptr, 7.0f);
        glm::vec3 front = camera.getFront();
        camera.update();
        EXPECT_EQ(camera.getMode(), mode);
        // With no target, update neither moves the camera nor turns it.
        EXPECT_EQ(camera.getPosition(), glm::vec3(1, 2, 3));
        EXPECT_EQ(camera.getFront(), front);
    }
}

// --- Matrices --------------------------------------------------------------------------------

TEST(CameraMatrices, ViewMapsThePositionToTheOriginAndFrontToMinusZ)
{
    const struct {
        float yaw, pitch;
    } cases[] = {{0, 0}, {-90, -45}, {135, 60}, {-200, -80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "yaw " << c.yaw << ", pitch " << c.pitch);
        Camera camera = startCamera();
        camera.setPosition(glm::vec3(4, -2, 7));
        camera.setYaw(c.yaw);
        camera.setPitch(c.pitch);
        glm::mat4 view = camera.getViewMatrix();
        // The camera position maps to the view-space origin.
        EXPECT_TRUE(near(transformPoint(view, camera.getPosition()), glm::vec3(0), 1e-5f));
        // One unit along front maps to (0, 0, -1), the direction the view looks.
        EXPECT_TRUE(near(transformPoint(view, camera.getPosition() + camera.getFront()), glm::vec3(0, 0, -1), 1e-5f));
    }
}

TEST(CameraMatrices, ProjectionIsRightHandedWithDepthFromMinusOneToOneAndFollowsTheFov)
{
    Camera camera = startCamera();
    glm::mat4 projection = camera.getProjectionMatrix();
    // Depth -0.1 maps to -1 and depth -50 maps to 1, the range of a right-handed projection with
    // depth from -1 to 1.
    EXPECT_NEAR(transformPoint(projection, glm::vec3(0, 0, -0.1f)).z, -1.0f, 1e-4f);
    EXPECT_NEAR(transformPoint(projection, glm::vec3(0, 0, -50.0f)).z, 1.0f, 1e-4f);
    // The top of the view at a depth of 10, and its right edge through the aspect ratio.
    const float top = 10.0f * static_cast<float>(std::tan(22.5 * 3.14159265358979323846 / 180.0));
    EXPECT_NEAR(transformPoint(projection, glm::vec3(0, top, -10)).y, 1.0f, 1e-4f);
    // The aspect ratio comes from windowWidth and windowHeight.
    const float aspect = static_cast<float>(windowWidth) / static_cast<float>(windowHeight);
    EXPECT_NEAR(transformPoint(projection, glm::vec3(top * aspect, 0, -10)).x, 1.0f, 1e-4f);

    camera.setFov(90.0f);
    // At a fov of 90, the half-angle tangent is 1, so the top of the view at depth 10 is at height
    // 10.
    EXPECT_NEAR(transformPoint(camera.getProjectionMatrix(), glm::vec3(0, 10, -10)).y, 1.0f, 1e-4f);
}

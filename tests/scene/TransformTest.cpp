// Transform and DirectionalLight: the model matrix's order of scale, rotations and translation, the
// unnormalised forward and up axes, and setters that take effect at once.
#include "scene/DirectionalLight.h"
#include "scene/Transform.h"

#include "support/VectorNear.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Absolute tolerance per component, used by nearMatrix.
const float kTolerance = 1e-5f;

::testing::AssertionResult nearMatrix(const glm::mat4& actual, const glm::mat4& expected)
{
    // glm indexes a matrix column first, so [c][r] walks each column's four rows; the negated <=
    // makes a NaN in either matrix count as a mismatch.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!(std::fabs(actual[c][r] - expected[c][r]) <= kTolerance))
                return ::testing::AssertionFailure() << "column " << c << ", row " << r << ": " << actual[c][r]
                                                     << " is not " << expected[c][r];
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(TransformMatrix, DefaultIsTheIdentity)
{
    Transform transform;
    // Exact identity: no rotation, position 0 and scale 1.
    EXPECT_EQ(transform.getModelMatrix(), glm::mat4(1.0f));
    EXPECT_EQ(transform.getForward(), glm::vec3(0, 0, 1));
    EXPECT_EQ(transform.getUp(), glm::vec3(0, 1, 0));
    EXPECT_EQ(transform.getLocalPosition(), glm::vec3(0));
    EXPECT_EQ(transform.getLocalRotation(), glm::vec3(0));
}

TEST(TransformMatrix, TranslationSitsInColumnThreeAndNotInTheAxes)
{
    Transform transform(glm::vec3(1, 2, 3), glm::vec3(0), glm::vec3(1));
    glm::mat4 expected(1.0f);
    // In glm's column-major layout expected[3] is the fourth column, where a translation goes;
    // forward stays (0, 0, 1) because the axes come from the upper 3×3 part alone.
    expected[3] = glm::vec4(1, 2, 3, 1);
    EXPECT_EQ(transform.getModelMatrix(), expected);
    EXPECT_EQ(transform.getForward(), glm::vec3(0, 0, 1));

    Transform turned(glm::vec3(0), glm::vec3(20, 50, 10), glm::vec3(1));
    glm::vec3 forward = turned.getForward(), up = turned.getUp();
    // Moving a rotated transform must leave its axes bit for bit unchanged.
    turned.setLocalPosition(glm::vec3(-7, 4, 9));
    EXPECT_EQ(turned.getForward(), forward);
    EXPECT_EQ(turned.getUp(), up);
}

// Two angles at a time show the order: the matrix turns roll first, then pitch, then yaw.
TEST(TransformMatrix, AxesForSingleAndCombinedRotations)
{
    struct Case {
        glm::vec3 rotation;
        glm::vec3 forward, up;
    };
    // Positive yaw turns +z toward +x and positive pitch turns it down. Tracing {90, 90, 0}: pitch
    // 90 takes forward to (0, −1, 0) and up to (0, 0, 1), then yaw 90 takes that up to (1, 0, 0)
    // and leaves the downward forward alone.
    const Case cases[] = {
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},
        {{0, -90, 0}, {-1, 0, 0}, {0, 1, 0}},
        {{0, 180, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 30, 0}, {sinDeg(30), 0, cosDeg(30)}, {0, 1, 0}},
        {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},
        {{90, 90, 0}, {0, -1, 0}, {1, 0, 0}},
        {{0, 90, 90}, {1, 0, 0}, {0, 0, 1}},
        {{90, 0, 90}, {0, -1, 0}, {-1, 0, 0}},
        {{30, 20, 0}, {cosDeg(30) * sinDeg(20), -sinDeg(30), cosDeg(30) * cosDeg(20)},
         {sinDeg(30) * sinDeg(20), cosDeg(30), sinDeg(30) * cosDeg(20)}},
        {{370, 0, 0}, {0, -sinDeg(10), cosDeg(10)}, {0, cosDeg(10), sinDeg(10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rotation (" << c.rotation.x << ", " << c.rotation.y << ", "
                                          << c.rotation.z << ")");
        Transform transform;
        transform.setLocalRotation(c.rotation);
        EXPECT_TRUE(near(transform.getForward(), c.forward));
        EXPECT_TRUE(near(transform.getUp(), c.up));
        // 370 is kept as given; only the matrix treats it as 10.
        EXPECT_EQ(transform.getLocalRotation(), c.rotation) << "angles are stored unwrapped";
    }
}

TEST(TransformMatrix, ScalesFirstThenRotatesThenTranslates)
{
    Transform transform(glm::vec3(1, 2, 3), glm::vec3(0, 90, 0), glm::vec3(2, 2, 2));
    // (0, 0, 1) scaled by 2 is (0, 0, 2), yawed 90 becomes (2, 0, 0), then translated lands on (3,
    // 2, 3); translating first would also scale and turn the offset and give another point.
    glm::vec4 point = transform.getModelMatrix() * glm::vec4(0, 0, 1, 1);
    EXPECT_TRUE(near(glm::vec3(point), glm::vec3(3, 2, 3)));
    EXPECT_EQ(point.w, 1.0f);

    Transform tenDegrees(glm::vec3(0), glm::vec3(10, 0, 0), glm::vec3(1));
    Transform wrapped(glm::vec3(0), glm::vec3(370, 0, 0), glm::vec3(1));
    // Near rather than equal: sin and cos of 370 and 10 degrees differ by rounding.
    EXPECT_TRUE(nearMatrix(wrapped.getModelMatrix(), tenDegrees.getModelMatrix()));
}

TEST(TransformMatrix, AxesCarryTheScaleUnnormalised)
{
    // The axes are the rotated basis columns with the scale still in them: forward is multiplied
    // by the z scale, up by the y scale, and a negative factor flips the axis.
    struct Case {
        glm::vec3 scale;
        glm::vec3 forward, up;
    };
    const Case cases[] = {
        {{2, 3, 4}, {0, 0, 4}, {0, 3, 0}},
        {{1, 1, -1}, {0, 0, -1}, {0, 1, 0}},
        {{1, -2, 1}, {0, 0, 1}, {0, -2, 0}},
    };
    for (const Case& c : cases) {
        Transform transform;
        transform.setLocalScale(c.scale);
        EXPECT_TRUE(near(transform.getForward(), c.forward));
        EXPECT_TRUE(near(transform.getUp(), c.up));
    }
    Transform turned(glm::vec3(0), glm::vec3(0, 90, 0), glm::vec3(1, 1, 5));
    // Yaw 90 turns the z scale of 5 into a forward of (5, 0, 0).
    EXPECT_TRUE(near(turned.getForward(), glm::vec3(5, 0, 0)));
}

TEST(TransformCopy, SettersTakeEffectAtOnceAndCopiesAreIndependent)
{
    Transform original;
    original.setLocalRotation(glm::vec3(0, 90, 0));
    // The setter updates the axes at once, with no separate update call.
    EXPECT_TRUE(near(original.getForward(), glm::vec3(1, 0, 0)));

    // The copy is changed afterwards; the original's position, forward and translation column must
    // stay as they were.
    Transform copy = original;
    copy.setLocalPosition(glm::vec3(5, 6, 7));
    copy.setLocalRotation(glm::vec3(0, 0, 0));
    EXPECT_EQ(original.getLocalPosition(), glm::vec3(0));
    EXPECT_TRUE(near(original.getForward(), glm::vec3(1, 0, 0)));
    EXPECT_EQ(original.getModelMatrix()[3], glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(copy.getModelMatrix()[3], glm::vec4(5, 6, 7, 1));
}

TEST(DirectionalLightDirection, ShinesAlongItsForwardAxis)
{
    DirectionalLight light;
    EXPECT_EQ(light.getForward(), glm::vec3(0, 0, 1));
    // The light's forward follows the same rotation as the Transform case {30, 20, 0}.
    light.setLocalRotation(glm::vec3(30, 20, 0));
    EXPECT_TRUE(near(light.getForward(), glm::vec3(cosDeg(30) * sinDeg(20), -sinDeg(30), cosDeg(30) * cosDeg(20))));
}

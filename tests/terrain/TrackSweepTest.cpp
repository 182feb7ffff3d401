// Track sweeps: the presses of one frame lie evenly along the way from the previous frame's
// position, no farther apart than the spacing and no more of them than that needs, ending exactly
// at the car; where there is no way to follow, the car's own position is the only one.
#include "terrain/TrackSweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const float kChunk = 51.2f;
const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

float groundDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(b.x - a.x, b.z - a.z)); }

} // namespace

TEST(TrackSweepTest, PressesLieEvenlyAlongTheWayAndEndAtTheCar)
{
    const struct {
        glm::vec3 from, to;
        int count;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.2f}, 1},       // 12 units a second at 60 frames a second
        {{0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, 1},       // exactly one spacing
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -0.51f}, 2},
        {{3.0f, 0.0f, -7.0f}, {3.0f, 0.0f, -3.0f}, 8},     // 12 units a second at 3 frames a second
        {{10.0f, 0.0f, 10.0f}, {13.0f, 0.0f, 14.0f}, 10},  // 5 units on a slant
        {{-20.0f, 0.0f, 0.0f}, {-20.0f + kChunk, 0.0f, 0.0f}, 103},  // as far as the sweep reaches
        {{1000.5f, 0.0f, -3000.25f}, {1004.5f, 0.0f, -3000.25f}, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from (" << c.from.x << ", " << c.from.z << ") to (" << c.to.x << ", "
                                          << c.to.z << ")");
        const TrackSweep sweep(c.from, c.to, kChunk);
        ASSERT_EQ(sweep.GetCount(), c.count);
        EXPECT_EQ(sweep.GetPosition(c.count - 1), c.to) << "the last press is not under the car";
        const float spacing = groundDistance(c.from, c.to) / static_cast<float>(c.count);
        EXPECT_LE(spacing, trackStampSpacing);
        glm::vec3 previous = c.from;
        for (int i = 0; i < c.count; ++i) {
            const glm::vec3 position = sweep.GetPosition(i);
            EXPECT_NEAR(groundDistance(previous, position), spacing, 1e-3f) << "press " << i;
            // On the straight way: as far from both ends as the count of steps says.
            EXPECT_NEAR(groundDistance(c.from, position), spacing * static_cast<float>(i + 1), 1e-3f) << "press " << i;
            EXPECT_NEAR(groundDistance(position, c.to), spacing * static_cast<float>(c.count - 1 - i), 1e-3f)
                << "press " << i;
            previous = position;
        }
    }
}

TEST(TrackSweepTest, WithoutAWayToFollowOnlyTheCarsPositionIsPressed)
{
    const struct {
        const char* name;
        glm::vec3 from, to;
    } cases[] = {
        {"standing still", {4.0f, 0.0f, 5.0f}, {4.0f, 0.0f, 5.0f}},
        {"moved up only, which the ground does not show", {4.0f, 0.0f, 5.0f}, {4.0f, 3.0f, 5.0f}},
        {"a jump just longer than a chunk", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, kChunk + 0.01f}},
        {"a stall's jump on a slant", {0.0f, 0.0f, 0.0f}, {400.0f, 0.0f, -300.0f}},
        {"coming from a position that is not a number", {kNan, 0.0f, kNan}, {1.0f, 0.0f, 2.0f}},
        {"coming from infinity", {-kInf, 0.0f, 0.0f}, {1.0f, 0.0f, 2.0f}},
        {"going to a position that is not a number", {1.0f, 0.0f, 2.0f}, {1.0f, 0.0f, kNan}},
        {"a way too long for a float", {-3e38f, 0.0f, 0.0f}, {3e38f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TrackSweep sweep(c.from, c.to, kChunk);
        ASSERT_EQ(sweep.GetCount(), 1);
        const glm::vec3 only = sweep.GetPosition(0);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_TRUE(only[axis] == c.to[axis] || (std::isnan(only[axis]) && std::isnan(c.to[axis])));
    }
}

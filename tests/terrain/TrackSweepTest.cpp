// Track sweeps: the presses of one frame lie evenly along the way from the previous frame's
// position, no farther apart than the spacing and no more of them than that needs, ending exactly
// at the car; where there is no way to follow, the car's own position is the only one. Each press
// goes into the chunk that holds it, wherever the ring has moved that chunk, and is cut at its
// border.
#include "terrain/TrackSweep.h"

#include "terrain/Terrain.h"

#include "support/GlContext.h"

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
        {{0.0f, 0.0f, 0.0f}, {0.25f, 0.0f, 0.0f}, 1},      // exactly one spacing
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -0.26f}, 2},
        {{0.0f, 0.0f, 0.0f}, {0.6f, 0.0f, 0.0f}, 3},       // top speed at 60 frames a second
        {{3.0f, 0.0f, -7.0f}, {3.0f, 0.0f, -3.0f}, 16},    // 12 units a second at 3 frames a second
        {{10.0f, 0.0f, 10.0f}, {13.0f, 0.0f, 14.0f}, 20},  // 5 units on a slant
        {{-20.0f, 0.0f, 0.0f}, {-20.0f + kChunk, 0.0f, 0.0f}, 205},  // as far as the sweep reaches
        {{1000.5f, 0.0f, -3000.25f}, {1004.5f, 0.0f, -3000.25f}, 16},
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

// The ring after one move along +x: the current chunk is 5, at x = 51.2, and column 0 lies ahead of
// it at x = 102.4.
TEST(TrackSweepTest, EachPositionGoesToTheChunkThatHoldsIt)
{
    Terrain terrain(3, 3, nullptr, glm::vec2(kChunk, kChunk));
    terrain.ShiftPositiveX();
    ASSERT_EQ(terrain.GetCurrentChunkIndex(), 5);
    const std::vector<TerrainChunk> chunks = terrain.GetChunks();
    const struct {
        glm::vec3 position;
        size_t chunk;
    } cases[] = {
        {{51.2f, 0.0f, 0.0f}, 5},     {{25.5f, 0.0f, 0.0f}, 4},  {{80.0f, 0.0f, 3.0f}, 3},
        {{60.0f, 0.0f, -30.0f}, 2},   {{-20.0f, 0.0f, 60.0f}, 7}, {{110.0f, 0.0f, 70.0f}, 6},
        {{25.6f, 0.0f, 0.0f}, 5},     // on the border with chunk 4: the current chunk first
        {{kNan, 0.0f, kNan}, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrackSweep::ChunkHolding(chunks, 5, c.position), c.chunk)
            << "at " << c.position.x << ", " << c.position.z;
}

using TrackSweepStampTest = GlTest;

// A way across the border between two chunks of a row: the first chunk's map is pressed up to its
// last column, the next one's from its first, each only inside itself, and nothing else.
TEST_F(TrackSweepStampTest, AWayAcrossABorderPressesBothChunksUpToTheBorder)
{
    Terrain terrain(3, 1, nullptr, glm::vec2(kChunk, kChunk));  // chunks at x = -51.2, 0 and 51.2
    std::vector<TraceMap> maps;
    for (int i = 0; i < 3; ++i)
        maps.emplace_back(glm::ivec2(1024, 1024));
    std::vector<float> ones(16, 1.0f);
    const TraceBrush brush(glm::vec2(5.0f, 5.0f), glm::ivec2(4, 4), ones.data());

    const TrackSweep sweep(glm::vec3(20.0f, 0.0f, 0.0f), glm::vec3(30.0f, 0.0f, 0.0f), kChunk);
    sweep.Stamp(terrain.GetChunks(), 1, maps, brush);

    auto at = [&](size_t map, int x, int y) { return maps[map].GetData()[static_cast<size_t>(y) * 1024 + x]; };
    // Row 512 is z = 0. Presses from x = 20.25 (pixel 917 of the middle chunk) to 25.5 (1022), then
    // from 25.75 (pixel 3 of the next chunk) to 30 (88), each reaching 50 pixels either side.
    EXPECT_EQ(maps[0].GetChangedRect(), PixelRect()) << "the chunk behind was pressed";
    EXPECT_EQ(maps[1].GetChangedRect(), (PixelRect{867, 462, 1024, 562}));
    EXPECT_EQ(maps[2].GetChangedRect(), (PixelRect{0, 462, 138, 562}));
    for (int x = 867; x < 1024; ++x)
        ASSERT_EQ(at(1, x, 512), 1.0f) << "column " << x;
    for (int x = 0; x < 138; ++x)
        ASSERT_EQ(at(2, x, 512), 1.0f) << "column " << x;
}

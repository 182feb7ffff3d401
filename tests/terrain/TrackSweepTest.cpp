// Track sweeps: the presses of one frame lie evenly along the way from the previous frame's
// position, no farther apart than the spacing and no more of them than that needs, ending exactly
// at the car; where there is no way to follow, the car's own position is the only one. Each press
// goes into every chunk it reaches, wherever the ring has moved them, each taking the part inside
// itself as a single stamp would, and where two maps meet their edge texels end alike.
#include "terrain/TrackSweep.h"

#include "terrain/Terrain.h"

#include "support/GlContext.h"
#include "support/TraceSeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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

// A 256 × 256 brush that changes along both axes, so that a press a pixel off shows.
std::vector<float> gradedBrushPixels()
{
    std::vector<float> pixels(256 * 256);
    for (size_t p = 0; p < pixels.size(); ++p)
        pixels[p] = static_cast<float>(p % 256 + p / 256) / 510.0f;
    return pixels;
}

class TrackSweepStampTest : public GlTest {
protected:
    // The ring after one move along +x: the current chunk is 5, at x = 51.2, and column 0 lies ahead
    // of it at x = 102.4.
    void SetUp() override
    {
        GlTest::SetUp();
        terrain.ShiftPositiveX();
        ASSERT_EQ(terrain.GetCurrentChunkIndex(), 5);
        for (int i = 0; i < 9; ++i)
            maps.emplace_back(glm::ivec2(1024, 1024));
    }

    static ChunkBounds boundsOf(const TerrainChunk& chunk)
    {
        return ChunkBounds(chunk.GetTransform()->getLocalPosition(), chunk.GetSize());
    }

    // Every pair of maps whose chunks meet holds the same values along their shared edge.
    void expectSeamsAlike()
    {
        const SeamCheck check = checkSeams(terrain.GetChunks(), maps);
        EXPECT_EQ(check.seams, 12) << "the seams of a 3 x 3 ring";
        EXPECT_EQ(check.differing, 0) << "edge texels that differ, the first between " << check.first;
    }

    Terrain terrain{3, 3, nullptr, glm::vec2(kChunk, kChunk)};
    std::vector<TraceMap> maps;
    std::vector<float> brushPixels = gradedBrushPixels();
    TraceBrush brush{glm::vec2(5.0f, 5.0f), glm::ivec2(256, 256), brushPixels.data()};
};

// One press at a time: the maps it changes are those of the chunks that its 5-unit footprint
// reaches, and each holds what a stamp of its own chunk makes of that press, but for the edge texels
// that it shares with a neighbour.
TEST_F(TrackSweepStampTest, APressGoesIntoEveryChunkItReaches)
{
    const struct {
        const char* name;
        glm::vec3 position;
        std::vector<size_t> chunks;
    } cases[] = {
        {"the middle of chunk 5", {51.2f, 0.0f, 0.0f}, {5}},
        {"2.6 units inside chunk 5 from chunk 3", {74.2f, 0.0f, 3.0f}, {5}},
        {"1 unit inside chunk 5 from chunk 3", {75.8f, 0.0f, 3.0f}, {5, 3}},
        {"on the border of chunks 5 and 3", {76.8f, 0.0f, 3.0f}, {5, 3}},
        {"1 unit inside chunk 3 from chunk 5", {77.8f, 0.0f, 3.0f}, {5, 3}},
        {"1 unit inside chunk 4 from chunk 1, the row behind", {10.0f, 0.0f, -24.6f}, {4, 1}},
        {"near the corner of chunks 5, 3, 8 and 6", {76.0f, 0.0f, 25.0f}, {5, 3, 8, 6}},
        {"a position that is not a number", {kNan, 0.0f, kNan}, {}},
    };
    const std::vector<TerrainChunk> chunks = terrain.GetChunks();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        maps.clear();
        for (int i = 0; i < 9; ++i)
            maps.emplace_back(glm::ivec2(1024, 1024));
        TrackSweep(c.position, c.position, kChunk).Stamp(chunks, maps, brush);

        for (size_t i = 0; i < chunks.size(); ++i) {
            const bool reached = std::find(c.chunks.begin(), c.chunks.end(), i) != c.chunks.end();
            EXPECT_EQ(maps[i].GetChangedRect().IsEmpty(), !reached) << "chunk " << i;
            TraceMap alone(glm::ivec2(1024, 1024));
            alone.Stamp(boundsOf(chunks[i]), brush, c.position);
            for (int y = 1; y < 1023; ++y)
                for (int x = 1; x < 1023; ++x)
                    ASSERT_EQ(maps[i].GetPixel({x, y}), alone.GetPixel({x, y}))
                        << "chunk " << i << ", pixel " << x << ", " << y;
        }
        expectSeamsAlike();
    }
}

// Ways across borders, at right angles, on slants either way and past a corner, with the ring moved:
// every seam ends alike, by raising the lower of each pair, so no press is lost.
TEST_F(TrackSweepStampTest, TheEdgeTexelsOfMapsThatMeetArePressedAlike)
{
    const struct {
        glm::vec3 from, to;
    } ways[] = {
        {{70.0f, 0.0f, -3.0f}, {84.0f, 0.0f, -3.0f}},   // from chunk 5 into 3 at right angles
        {{84.0f, 0.0f, 2.0f}, {70.0f, 0.0f, 10.0f}},    // back from 3 into 5 on a slant
        {{60.0f, 0.0f, -20.0f}, {80.0f, 0.0f, -17.0f}}, // into 3 at a shallow slant
        {{70.0f, 0.0f, 20.0f}, {83.0f, 0.0f, 31.0f}},   // from 5 past the corner into 6
        {{26.0f, 0.0f, -35.0f}, {22.0f, 0.0f, -20.0f}}, // from chunk 1 into 4 behind the current one
    };
    const std::vector<TerrainChunk> chunks = terrain.GetChunks();
    std::vector<TraceMap> alone;
    for (int i = 0; i < 9; ++i)
        alone.emplace_back(glm::ivec2(1024, 1024));
    for (const auto& way : ways) {
        const TrackSweep sweep(way.from, way.to, kChunk);
        sweep.Stamp(chunks, maps, brush);
        for (int p = 0; p < sweep.GetCount(); ++p)
            for (size_t i = 0; i < chunks.size(); ++i)
                alone[i].Stamp(boundsOf(chunks[i]), brush, sweep.GetPosition(p));
    }
    expectSeamsAlike();
    long raised = 0;
    for (size_t i = 0; i < chunks.size(); ++i) {
        for (int y = 0; y < 1024; ++y) {
            for (int x = 0; x < 1024; ++x) {
                ASSERT_GE(maps[i].GetPixel({x, y}), alone[i].GetPixel({x, y}))
                    << "chunk " << i << ", pixel " << x << ", " << y;
                raised += maps[i].GetPixel({x, y}) > alone[i].GetPixel({x, y}) ? 1 : 0;
            }
        }
    }
    EXPECT_GT(raised, 0) << "the ways are meant to press some seam apart";
}

using TrackSweepRowTest = GlTest;

// A way across the border between two chunks of a row: the first chunk's map is pressed up to its
// last column, the next one's from its first, each only inside itself, and nothing else.
TEST_F(TrackSweepRowTest, AWayAcrossABorderPressesBothChunksUpToTheBorder)
{
    Terrain terrain(3, 1, nullptr, glm::vec2(kChunk, kChunk));  // chunks at x = -51.2, 0 and 51.2
    std::vector<TraceMap> maps;
    for (int i = 0; i < 3; ++i)
        maps.emplace_back(glm::ivec2(1024, 1024));
    std::vector<float> ones(16, 1.0f);
    const TraceBrush brush(glm::vec2(5.0f, 5.0f), glm::ivec2(4, 4), ones.data());

    const TrackSweep sweep(glm::vec3(20.0f, 0.0f, 0.0f), glm::vec3(30.0f, 0.0f, 0.0f), kChunk);
    sweep.Stamp(terrain.GetChunks(), maps, brush);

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

// Trace maps: a new map's zeros in memory and on every mip level, and stamping: the footprint's
// pixel ranges, the nearest-pixel brush lookup, the max-blend with its clamp, and nothing written
// or read outside the map and the brush.
#include "terrain/TraceMap.h"

#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The chunk is 51.2 units across and its map 1024 pixels, so there are 20 pixels per unit and the
// 5-unit brush covers 100 pixels.
const glm::vec2 kChunk(51.2f, 51.2f);
const glm::ivec2 kResolution(1024, 1024);

// The rectangle of non-zero pixels and how many there are.
struct Written {
    // An empty scan leaves maxX below minX and count at 0; the operator below compares bounds only
    // when count is non-zero, so Written{} equals any scan that found nothing, whatever its
    // bounds.
    int minX = 0, maxX = -1, minY = 0, maxY = -1;
    long count = 0;
    bool operator==(const Written& o) const
    {
        return count == o.count && (count == 0 || (minX == o.minX && maxX == o.maxX && minY == o.minY && maxY == o.maxY));
    }
};

std::ostream& operator<<(std::ostream& out, const Written& w)
{
    return out << "x " << w.minX << ".." << w.maxX << ", y " << w.minY << ".." << w.maxY << ", " << w.count
               << " pixels";
}

// Scans the whole buffer row by row at index y × width + x, counting every pixel that is not
// exactly zero and growing the rectangle around them.
Written written(const TraceMap& map)
{
    Written w;
    glm::ivec2 res = map.GetResolution();
    for (int y = 0; y < res.y; ++y) {
        for (int x = 0; x < res.x; ++x) {
            if (map.GetData()[y * res.x + x] == 0.0f)
                continue;
            // The first hit seeds all four bounds, or the default minX of 0 would stay the
            // minimum: a lone pixel at (462, 462) would report x 0..462.
            if (w.count == 0) {
                w.minX = w.maxX = x;
                w.minY = w.maxY = y;
            }
            w.minX = std::min(w.minX, x);
            w.maxX = std::max(w.maxX, x);
            w.minY = std::min(w.minY, y);
            w.maxY = std::max(w.maxY, y);
            ++w.count;
        }
    }
    return w;
}

Written box(int minX, int maxX, int minY, int maxY)
{
    // Widened to long before multiplying, so the area is a long product; box(462, 561, 462, 561)
    // gives 100 × 100 = 10000 pixels.
    return {minX, maxX, minY, maxY, static_cast<long>(maxX - minX + 1) * (maxY - minY + 1)};
}

float pixel(const TraceMap& map, int x, int y) { return map.GetData()[y * map.GetResolution().x + x]; }

class TraceMapTest : public GlTest {
protected:
    // Declared before solid, so it is already filled when solid is built from ones.data().
    std::vector<float> ones = std::vector<float>(16, 1.0f);
    TraceBrush solid{glm::vec2(5.0f, 5.0f), glm::ivec2(4, 4), ones.data()};
    // The chunk's position is its centre: this one spans −25.6 to 25.6 on x and z, with x picking
    // columns and z picking rows.
    ChunkBounds origin{glm::vec3(0.0f), kChunk};
};

} // namespace

TEST_F(TraceMapTest, NewMapIsZeroInMemoryAndOnEveryMipLevel)
{
    // The 64 × 16 map checks a chain that goes on after its height reaches 1: 32 × 8, 16 × 4, 8 ×
    // 2, 4 × 1, 2 × 1 and 1 × 1.
    for (glm::ivec2 res : {kResolution, glm::ivec2(64, 16)}) {
        TraceMap map(res);
        EXPECT_EQ(map.GetResolution(), res);
        EXPECT_EQ(written(map).count, 0);

        glBindTexture(GL_TEXTURE_2D, map.GetTexture());
        int width = 0;
        int height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(glm::ivec2(width, height), res);
        // Walks down the levels until 1 × 1, so a level with no storage fails the width × height
        // check instead of ending the loop early.
        for (int level = 0;; ++level) {
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
            ASSERT_GT(width * height, 0) << "level " << level << " is missing";
            // Filled with −1 so that texels the read leaves untouched fail the zero check.
            std::vector<float> texels(static_cast<size_t>(width) * static_cast<size_t>(height), -1.0f);
            glGetTexImage(GL_TEXTURE_2D, level, GL_RED, GL_FLOAT, texels.data());
            for (float t : texels)
                ASSERT_EQ(t, 0.0f) << "level " << level;
            if (width == 1 && height == 1)
                break;
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

TEST_F(TraceMapTest, TextureRepeatsAndIsUnboundFromTheActiveUnit)
{
    // Building the map on unit 3 must leave unit 3 active with no 2D texture bound there.
    glActiveTexture(GL_TEXTURE3);
    TraceMap map(glm::ivec2(32, 32));
    int value = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE3);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(value, 0);
    // Unit 0 is made active again so that the binds below, and later tests, use it.
    glActiveTexture(GL_TEXTURE0);

    EXPECT_NE(map.GetTexture(), 0u);
    glBindTexture(GL_TEXTURE_2D, map.GetTexture());
    // A trilinear minifying filter samples the mip levels, which the first test requires to be
    // present and zeroed.
    const struct {
        GLenum name;
        int value;
    } parameters[] = {{GL_TEXTURE_WRAP_S, GL_REPEAT},
                      {GL_TEXTURE_WRAP_T, GL_REPEAT},
                      {GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR},
                      {GL_TEXTURE_MAG_FILTER, GL_LINEAR}};
    for (const auto& p : parameters) {
        glGetTexParameteriv(GL_TEXTURE_2D, p.name, &value);
        EXPECT_EQ(value, p.value) << std::hex << p.name;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// 1024 pixels over 51.2 units and a 5-unit brush: centre pixel 512, footprint 100.
TEST_F(TraceMapTest, StampAtTheCentreCoversColumnsAndRows462To561)
{
    TraceMap map(kResolution);
    // The y of 3 has no effect; only x and z place the stamp.
    map.Stamp(origin, solid, glm::vec3(0.0f, 3.0f, 0.0f));
    EXPECT_EQ(written(map), box(462, 561, 462, 561));
    EXPECT_EQ(pixel(map, 500, 500), 1.0f);

    TraceMap away(kResolution);
    // A chunk elsewhere in the world gives the same pixels when the stamp sits at its centre, so
    // placement depends only on the offset from the chunk.
    away.Stamp(ChunkBounds(glm::vec3(51.2f, 0.0f, -102.4f), kChunk), solid, glm::vec3(51.2f, 0.0f, -102.4f));
    EXPECT_EQ(written(away), box(462, 561, 462, 561));
}

// One map pixel per world unit, so the brush size is the footprint in pixels around pixel 512.
TEST_F(TraceMapTest, OddFootprintIsCentredAndEvenReachesFurtherBack)
{
    // A footprint of n pixels is expected to start at 512 − n / 2 in integer division and end n −
    // 1 later: 99 gives 463..561, 100 gives 462..561 and 2 gives 511..512.
    const struct {
        glm::vec2 brushSize;
        Written expected;
    } cases[] = {
        {{99.0f, 99.0f}, box(463, 561, 463, 561)}, {{100.0f, 100.0f}, box(462, 561, 462, 561)},
        {{1.0f, 1.0f}, box(512, 512, 512, 512)},   {{2.0f, 2.0f}, box(511, 512, 511, 512)},
        {{99.0f, 10.0f}, box(463, 561, 507, 516)},
    };
    ChunkBounds bounds(glm::vec3(0.0f), glm::vec2(1024.0f, 1024.0f));
    for (const auto& c : cases) {
        TraceMap map(kResolution);
        TraceBrush brush(c.brushSize, glm::ivec2(4, 4), ones.data());
        map.Stamp(bounds, brush, glm::vec3(0.0f));
        EXPECT_EQ(written(map), c.expected) << c.brushSize.x << " × " << c.brushSize.y;
    }
}

// The footprint is cut at the map's border and nothing reaches the neighbouring chunk's map.
TEST_F(TraceMapTest, StampsAtEdgesAndCornersKeepOnlyThePartInside)
{
    // At x = 25.6 the centre falls on column 1024, just past the map, leaving 974..1023; at 28.0
    // the centre is 1072 and only 1022..1023 remain; at 28.2 the first column is past 1023, so
    // nothing is written.
    const glm::vec3 center(0.0f);
    const struct {
        float x, z;
        Written expected;
    } cases[] = {
        {25.6f, 0.0f, box(974, 1023, 462, 561)},   {-25.6f, 0.0f, box(0, 49, 462, 561)},
        {0.0f, 25.6f, box(462, 561, 974, 1023)},   {-25.6f, -25.6f, box(0, 49, 0, 49)},
        {25.6f, 25.6f, box(974, 1023, 974, 1023)}, {25.6f + 2.4f, 0.0f, box(1022, 1023, 462, 561)},
        {25.6f + 2.6f, 0.0f, Written{}},           {-25.6f - 2.6f, 0.0f, Written{}},
    };
    for (const auto& c : cases) {
        TraceMap map(kResolution);
        // Never stamped, so it stays zero only if Stamp writes to nothing but the map it is called
        // on.
        TraceMap neighbour(kResolution);
        map.Stamp(ChunkBounds(center, kChunk), solid, center + glm::vec3(c.x, 0.0f, c.z));
        EXPECT_EQ(written(map), c.expected) << c.x << ", " << c.z;
        EXPECT_EQ(written(neighbour).count, 0);
    }
}

// uv × resolution = −0.5 truncates to centre column 0, not −1; −1.0 is column −1.
TEST_F(TraceMapTest, PositionsJustOutsideTruncateTowardZero)
{
    ChunkBounds bounds(glm::vec3(0.0f), glm::vec2(1024.0f, 1024.0f));
    TraceBrush brush(glm::vec2(100.0f, 100.0f), glm::ivec2(4, 4), ones.data());
    const struct {
        float x;
        int lastColumn;
    } cases[] = {{-512.5f, 49}, {-512.75f, 49}, {-513.0f, 48}, {-511.0f, 50}};
    for (const auto& c : cases) {
        TraceMap map(kResolution);
        map.Stamp(bounds, brush, glm::vec3(c.x, 0.0f, 0.0f));
        EXPECT_EQ(written(map), box(0, c.lastColumn, 462, 561)) << c.x;
    }
}

// Brush pixel (bx, by) is stored as (by × 256 + bx + 1) / 65536, so every map pixel names its source.
TEST_F(TraceMapTest, BrushIsStretchedOverTheFootprintAtTheNearestPixel)
{
    // Adding 1 keeps brush pixel 0 distinct from an unwritten zero, and dividing by a power of two
    // keeps every value exact in float.
    std::vector<float> image(256 * 256);
    for (int i = 0; i < 256 * 256; ++i)
        image[static_cast<size_t>(i)] = static_cast<float>(i + 1) / 65536.0f;
    TraceBrush brush(glm::vec2(5.0f, 5.0f), glm::ivec2(256, 256), image.data());
    TraceMap map(kResolution);
    map.Stamp(origin, brush, glm::vec3(0.0f));

    auto source = [&](int x, int y) {
        // Rounding undoes the division; k % 256 is the brush column and k / 256 the brush row.
        int k = static_cast<int>(std::lround(pixel(map, x, y) * 65536.0f)) - 1;
        return glm::ivec2(k % 256, k / 256);
    };
    const int x0 = 462;
    const int y0 = 462;
    EXPECT_EQ(source(x0, y0), glm::ivec2(0, 0));
    // Offset × 256 / 100, truncated: 50 gives 128, 99 gives 253.44 and so 253, and 1 gives 2.56
    // and so 2.
    EXPECT_EQ(source(x0 + 50, y0), glm::ivec2(128, 0));
    EXPECT_EQ(source(x0 + 99, y0), glm::ivec2(253, 0));
    EXPECT_EQ(source(x0, y0 + 50), glm::ivec2(0, 128));
    EXPECT_EQ(source(x0 + 99, y0 + 99), glm::ivec2(253, 253));
    EXPECT_EQ(source(x0 + 1, y0 + 1), glm::ivec2(2, 2));
    EXPECT_EQ(written(map), box(462, 561, 462, 561));
}

// A brush wider than tall: its rows are resolution.x pixels apart.
TEST_F(TraceMapTest, NonSquareBrushIsReadRowByRow)
{
    // Rows of three: the first row holds 0.1 to 0.3 and the second 0.4 to 0.6.
    std::vector<float> image = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    TraceBrush brush(glm::vec2(5.0f, 5.0f), glm::ivec2(3, 2), image.data());
    TraceMap map(kResolution);
    map.Stamp(origin, brush, glm::vec3(0.0f));
    EXPECT_EQ(pixel(map, 462, 462), 0.1f);
    // Offset 34 gives 34 × 3 / 100 = 1.02, column 1. At (561, 512) the offsets 99 and 50 give
    // column 2.97 → 2 and row 1.0 → 1, which is index 5, or 0.6.
    EXPECT_EQ(pixel(map, 462 + 34, 462), 0.2f);
    EXPECT_EQ(pixel(map, 561, 462), 0.3f);
    EXPECT_EQ(pixel(map, 462, 561), 0.4f);
    EXPECT_EQ(pixel(map, 561, 512), 0.6f);
}

TEST_F(TraceMapTest, StampKeepsTheLargerValueClampedToZeroToOne)
{
    const struct {
        float brush;
        float stored;
    } sequence[] = {{0.5f, 0.5f}, {0.3f, 0.5f}, {0.5f, 0.5f}, {0.8f, 0.8f}, {1.7f, 1.0f}, {-0.4f, 1.0f}};
    TraceMap map(kResolution);
    for (const auto& step : sequence) {
        std::vector<float> value(4, step.brush);
        TraceBrush brush(glm::vec2(5.0f, 5.0f), glm::ivec2(2, 2), value.data());
        map.Stamp(origin, brush, glm::vec3(0.0f));
        EXPECT_EQ(pixel(map, 512, 512), step.stored) << "after brush " << step.brush;
        // Each step keeps the rectangle at 100 × 100, so values below the stored ones never grow
        // the written area.
        EXPECT_EQ(written(map), box(462, 561, 462, 561));
    }

    // On a fresh map, −0.4 clamps to 0, so no pixel becomes non-zero.
    TraceMap fresh(kResolution);
    std::vector<float> negative(4, -0.4f);
    fresh.Stamp(origin, TraceBrush(glm::vec2(5.0f, 5.0f), glm::ivec2(2, 2), negative.data()), glm::vec3(0.0f));
    EXPECT_EQ(written(fresh).count, 0);
}

TEST_F(TraceMapTest, SameStampTwiceChangesNothingMore)
{
    std::vector<float> image(64 * 64);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<float>(i % 97) / 96.0f;
    TraceBrush brush(glm::vec2(5.0f, 5.0f), glm::ivec2(64, 64), image.data());
    TraceMap map(kResolution);
    map.Stamp(origin, brush, glm::vec3(3.0f, 0.0f, -7.0f));
    std::vector<float> once(map.GetData(), map.GetData() + 1024 * 1024);
    map.Stamp(origin, brush, glm::vec3(3.0f, 0.0f, -7.0f));
    EXPECT_TRUE(std::equal(once.begin(), once.end(), map.GetData()));
}

TEST_F(TraceMapTest, CopiesShareOneBufferAndTexture)
{
    std::vector<TraceMap> maps;
    // Pushing the second map can reallocate the vector and relocate the first.
    maps.push_back(TraceMap(glm::ivec2(256, 256)));
    maps.push_back(TraceMap(glm::ivec2(256, 256)));
    TraceMap copy = maps[1];
    EXPECT_EQ(copy.GetData(), maps[1].GetData());
    EXPECT_EQ(copy.GetTexture(), maps[1].GetTexture());
    EXPECT_NE(maps[0].GetTexture(), maps[1].GetTexture());

    // 256 units over 256 pixels is one pixel per unit, so the 5-unit brush covers 126..130 around
    // pixel 128.
    copy.Stamp(ChunkBounds(glm::vec3(0.0f), glm::vec2(256.0f, 256.0f)), solid, glm::vec3(0.0f));
    TraceMap another = maps[1];
    EXPECT_EQ(written(maps[1]), box(126, 130, 126, 130));
    EXPECT_EQ(written(another), box(126, 130, 126, 130));
    EXPECT_EQ(written(maps[0]).count, 0);
}

// A brush whose image failed to load, or with a non-positive size, must never be read.
TEST_F(TraceMapTest, BrushWithoutPixelsStampsNothing)
{
    float one = 1.0f;
    // Each brush either lacks a pointer or has a width or height of zero or less.
    const TraceBrush brushes[] = {
        {glm::vec2(5.0f), glm::ivec2(0, 0), nullptr},   {glm::vec2(5.0f), glm::ivec2(4, 4), nullptr},
        {glm::vec2(5.0f), glm::ivec2(0, 0), &one},      {glm::vec2(5.0f), glm::ivec2(0, 4), &one},
        {glm::vec2(5.0f), glm::ivec2(4, 0), &one},      {glm::vec2(5.0f), glm::ivec2(-1, 1), &one},
    };
    for (const TraceBrush& brush : brushes) {
        EXPECT_FALSE(brush.HasPixels());
        TraceMap map(kResolution);
        map.Stamp(origin, brush, glm::vec3(0.0f));
        EXPECT_EQ(written(map).count, 0) << brush.GetResolution().x << " × " << brush.GetResolution().y;
    }
    EXPECT_TRUE(TraceBrush(glm::vec2(5.0f), glm::ivec2(1, 1), &one).HasPixels());
}

TEST_F(TraceMapTest, FootprintBelowOnePixelWritesNothing)
{
    // 0.04 units at 20 pixels per unit is 0.8 of a pixel, and below one pixel the stamp writes
    // nothing.
    for (glm::vec2 size : {glm::vec2(0.04f, 5.0f), glm::vec2(5.0f, 0.04f), glm::vec2(0.0f), glm::vec2(-5.0f)}) {
        TraceMap map(kResolution);
        map.Stamp(origin, TraceBrush(size, glm::ivec2(4, 4), ones.data()), glm::vec3(0.0f));
        EXPECT_EQ(written(map).count, 0) << size.x << " × " << size.y;
    }
    TraceMap map(kResolution);
    // 0.05 units is one pixel, written at the centre pixel 512.
    map.Stamp(origin, TraceBrush(glm::vec2(0.05f), glm::ivec2(4, 4), ones.data()), glm::vec3(0.0f));
    EXPECT_EQ(written(map), box(512, 512, 512, 512));
}

// Positions a float-to-int cast could not hold change nothing, like any position far off the chunk.
TEST_F(TraceMapTest, FarAndNonFinitePositionsChangeNothing)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        ChunkBounds bounds;
        glm::vec3 position;
    } cases[] = {
        {origin, {1e30f, 0.0f, 0.0f}},  {origin, {-1e30f, 0.0f, 1e30f}}, {origin, {0.0f, 0.0f, -3e9f}},
        {origin, {inf, 0.0f, 0.0f}},    {origin, {0.0f, 0.0f, -inf}},    {origin, {nan, 0.0f, 0.0f}},
        {origin, {0.0f, 0.0f, nan}},    {ChunkBounds(glm::vec3(0.0f), glm::vec2(0.0f)), {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        TraceMap map(glm::ivec2(128, 128));
        map.Stamp(c.bounds, solid, c.position);
        EXPECT_EQ(written(map).count, 0) << c.position.x << ", " << c.position.z;
    }
}

// A footprint wider than float can count in whole pixels still samples inside the brush.
TEST_F(TraceMapTest, HugeFootprintCoversTheMapWithoutReadingPastTheBrush)
{
    for (float size : {1e6f, 1e9f, 1e30f}) {
        std::vector<float> image(2 * 2, 0.7f);
        // The map has 128 × 64 pixels over a square chunk, so columns and rows cover different
        // numbers of pixels per unit.
        TraceMap map(glm::ivec2(128, 64));
        map.Stamp(origin, TraceBrush(glm::vec2(size), glm::ivec2(2, 2), image.data()), glm::vec3(0.0f));
        EXPECT_EQ(written(map), box(0, 127, 0, 63)) << size;
        // The far corner still reads 0.7, so even there the sampled pixel lies within the 2 × 2
        // brush.
        EXPECT_EQ(pixel(map, 127, 63), 0.7f);
    }
}

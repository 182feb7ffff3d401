// Height maps: the bytes read back from the texture, with the edge band, the bounds and the sampling
// order, and the texture's own set-up.
#include "terrain/Heightmap.h"

#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

class HeightmapTest : public GlTest {
protected:
    // Level 0 of the texture, row r and column c at r × 512 + c.
    static std::vector<unsigned char> readBack(unsigned int texture)
    {
        std::vector<unsigned char> pixels(512 * 512);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return pixels;
    }

    static std::vector<unsigned char> generate(float frequency, int seed, int minValue, int maxValue)
    {
        unsigned int texture = generateHeightmap(frequency, seed, minValue, maxValue);
        std::vector<unsigned char> pixels = readBack(texture);
        glDeleteTextures(1, &texture);
        return pixels;
    }

    static unsigned char at(const std::vector<unsigned char>& pixels, int row, int column)
    {
        return pixels[static_cast<size_t>(row) * 512 + static_cast<size_t>(column)];
    }
};

} // namespace

// Frequency 0 samples one point, so the map holds the falloff alone. Seed 1 gives exactly 0.5 there,
// so with a range of 254 the inside is exactly 127 and any falloff below 1 truncates to 126 or less.
TEST_F(HeightmapTest, EdgeBandIs52PixelsLowAnd51High)
{
    ASSERT_EQ(PerlinNoise(1).noise2D01(0.0, 0.0), 0.5);
    std::vector<unsigned char> map = generate(0.0f, 1, 0, 254);
    for (int i = 52; i <= 460; ++i) {
        ASSERT_EQ(at(map, i, 256), 127) << "row " << i;
        ASSERT_EQ(at(map, 256, i), 127) << "column " << i;
    }
    EXPECT_EQ(at(map, 51, 256), 126);
    EXPECT_EQ(at(map, 461, 256), 126);
    EXPECT_EQ(at(map, 256, 51), 126);
    EXPECT_EQ(at(map, 256, 461), 126);
    for (int i = 1; i < 51; ++i)
        EXPECT_LE(at(map, i, 256), at(map, i + 1, 256)) << "row " << i;

    // The far edge is measured as 1 − i/512, so row 512 − i mirrors row i.
    for (int i = 1; i < 512; ++i)
        ASSERT_EQ(at(map, i, 256), at(map, 512 - i, 256)) << "row " << i;
    EXPECT_EQ(at(map, 3, 256), 1);
    EXPECT_EQ(at(map, 509, 256), 1);

    // A pixel takes the falloff of whichever of its row and column lies nearer an edge.
    EXPECT_EQ(at(map, 30, 256), at(map, 256, 30));
    EXPECT_EQ(at(map, 30, 490), at(map, 22, 256));
    EXPECT_EQ(at(map, 500, 20), at(map, 256, 12));
}

TEST_F(HeightmapTest, BorderHoldsTheLowerBoundForAnyRange)
{
    const int bounds[][2] = {{0, 255}, {40, 255}, {0, 512}, {100, 180}};
    for (const auto& b : bounds) {
        std::vector<unsigned char> map = generate(8.0f, 0, b[0], b[1]);
        for (int i = 0; i < 512; ++i) {
            ASSERT_EQ(at(map, 0, i), b[0]) << "row 0, column " << i;
            ASSERT_EQ(at(map, 511, i), b[0]) << "row 511, column " << i;
            ASSERT_EQ(at(map, i, 0), b[0]) << "column 0, row " << i;
            ASSERT_EQ(at(map, i, 511), b[0]) << "column 511, row " << i;
        }
    }
}

// Outside the band each byte is the lower bound plus the truncated noise, sampled with the row as the
// first coordinate.
TEST_F(HeightmapTest, InsideFollowsTheNoiseWithTheRowFirst)
{
    std::vector<unsigned char> map = generate(8.0f, 0, 0, 512);
    PerlinNoise noise(0);
    const float step = 8.0f / 512.0f;
    int mismatches = 0;
    for (int r = 52; r <= 460; r += 7) {
        for (int c = 52; c <= 460; c += 11) {
            double n = noise.noise2D01(static_cast<double>(static_cast<float>(r) * step),
                                       static_cast<double>(static_cast<float>(c) * step));
            int expected = static_cast<int>(n * 255.0);
            if (at(map, r, c) != expected)
                ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(HeightmapTest, EqualArgumentsGiveEqualImagesUnderNewNames)
{
    unsigned int first = generateHeightmap(8.0f, 0, 0, 512);
    unsigned int second = generateHeightmap(8.0f, 0, 0, 512);
    EXPECT_NE(first, second);
    std::vector<unsigned char> a = readBack(first);
    EXPECT_EQ(a, readBack(second));
    EXPECT_GT(*std::max_element(a.begin(), a.end()), 150);
    EXPECT_NE(a, generate(8.0f, 1, 0, 512));
    glDeleteTextures(1, &first);
    glDeleteTextures(1, &second);
}

TEST_F(HeightmapTest, BoundsAreClampedBeforeTheRangeIsFormed)
{
    EXPECT_EQ(generate(8.0f, 0, -50, 300), generate(8.0f, 0, 0, 255));
    EXPECT_EQ(generate(8.0f, 3, 20, 1000), generate(8.0f, 3, 20, 255));
}

TEST_F(HeightmapTest, EqualBoundsGiveAFlatMap)
{
    for (int value : {0, 77, 255}) {
        std::vector<unsigned char> map = generate(8.0f, 0, value, value);
        EXPECT_TRUE(std::all_of(map.begin(), map.end(), [&](unsigned char b) { return b == value; })) << value;
    }
    std::vector<unsigned char> high = generate(8.0f, 0, 400, 300);
    EXPECT_TRUE(std::all_of(high.begin(), high.end(), [](unsigned char b) { return b == 255; }));
}

// With the lower bound above the upper one the values run upward from the lower bound; past 255
// they saturate instead of wrapping round to low bytes.
TEST_F(HeightmapTest, ValuesPast255SaturateInsteadOfWrapping)
{
    std::vector<unsigned char> map = generate(8.0f, 0, 200, 100);
    EXPECT_TRUE(std::all_of(map.begin(), map.end(), [](unsigned char b) { return b >= 200; }));
    EXPECT_GT(std::count(map.begin(), map.end(), 255), 1000);
    EXPECT_EQ(at(map, 0, 256), 200);
}

TEST(HeightmapByteTest, TruncatesAndSaturates)
{
    const struct {
        double value;
        int byte;
    } cases[] = {{0.0, 0},     {0.99, 0},   {1.0, 1},     {127.999, 127}, {254.9, 254}, {255.0, 255},
                 {255.7, 255}, {300.0, 255}, {-0.5, 0},   {-40.0, 0},     {1e300, 255}, {-1e300, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(heightmapByte(c.value), c.byte) << c.value;
    EXPECT_EQ(heightmapByte(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST_F(HeightmapTest, NegativeFrequencySamplesTheWrappedNoise)
{
    std::vector<unsigned char> map = generate(-8.0f, 0, 0, 255);
    PerlinNoise noise(0);
    const float step = -8.0f / 512.0f;
    double n = noise.noise2D01(static_cast<double>(200.0f * step), static_cast<double>(300.0f * step));
    EXPECT_EQ(at(map, 200, 300), static_cast<int>(n * 255.0));
    EXPECT_EQ(at(map, 0, 300), 0);
}

TEST_F(HeightmapTest, TextureIsClampedMipmappedAndLeftBound)
{
    unsigned int texture = generateHeightmap(8.0f, 0, 0, 512);
    int bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<unsigned int>(bound), texture);

    int value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR_MIPMAP_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);

    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &value);
    EXPECT_EQ(value, 512);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &value);
    EXPECT_EQ(value, 512);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 9, GL_TEXTURE_WIDTH, &value);
    EXPECT_EQ(value, 1);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE, &value);
    EXPECT_EQ(value, 8);

    // The last level averages the whole map, so it is neither empty nor at the peak.
    unsigned char last = 0;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 9, GL_RED, GL_UNSIGNED_BYTE, &last);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_GT(last, 20);
    EXPECT_LT(last, 235);

    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
}

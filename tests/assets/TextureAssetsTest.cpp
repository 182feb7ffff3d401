// The 2D textures and the brush: each loads silently through the program's loaders with the size and
// channels it is used with, and its content is what its shader use needs: unit normals that tile, a
// brush that is zero at its border, a flake that is clear at its edge.
#include "render/FloatImage.h"
#include "render/Texture.h"

#include "support/GlContext.h"
#include "support/StdoutCapture.h"
#include "support/TestPaths.h"

#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::string texturePath(const std::string& name) { return testAssetsDir().string() + "/textures/" + name; }

// The file's pixels as stored, rows from the top.
struct Pixels {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<unsigned char> bytes;

    int at(int x, int y, int c) const { return bytes[(static_cast<size_t>(y) * width + x) * channels + c]; }
};

Pixels readPixels(const std::string& name)
{
    Pixels p;
    unsigned char* data = stbi_load(texturePath(name).c_str(), &p.width, &p.height, &p.channels, 0);
    if (data != nullptr) {
        p.bytes.assign(data, data + static_cast<size_t>(p.width) * p.height * p.channels);
        stbi_image_free(data);
    }
    return p;
}

GLint level0(GLenum parameter)
{
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, parameter, &value);
    return value;
}

struct TextureCase {
    const char* file;
    int size;
    GLint format;
};

void PrintTo(const TextureCase& c, std::ostream* os) { *os << c.file; }

class TextureAssetTest : public GlTest, public ::testing::WithParamInterface<TextureCase> {};

// Decoded normal of the normal map at (x, y): n = byte / 255 * 2 - 1.
struct Normal {
    double x, y, z;
};
Normal normalAt(const Pixels& map, int x, int y)
{
    return {map.at(x, y, 0) / 255.0 * 2.0 - 1.0, map.at(x, y, 1) / 255.0 * 2.0 - 1.0,
            map.at(x, y, 2) / 255.0 * 2.0 - 1.0};
}

// Mean colour difference between pixel pairs (x, y) and (x + dx, y + dy), wrapping at the edges.
double meanStep(const Pixels& p, int x0, int x1, int y0, int y1, int dx, int dy)
{
    double sum = 0.0;
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            int nx = (x + dx + p.width) % p.width;
            int ny = (y + dy + p.height) % p.height;
            for (int c = 0; c < p.channels; ++c)
                sum += std::abs(p.at(x, y, c) - p.at(nx, ny, c));
            ++count;
        }
    }
    return sum / count;
}

} // namespace

TEST_P(TextureAssetTest, LoadsSilentlyWithItsSizeAndChannels)
{
    const TextureCase& c = GetParam();
    StdoutCapture out;
    unsigned int texture = loadTexture(texturePath(c.file).c_str());
    EXPECT_EQ(out.text(), "");
    glBindTexture(GL_TEXTURE_2D, texture);
    EXPECT_EQ(level0(GL_TEXTURE_WIDTH), c.size);
    EXPECT_EQ(level0(GL_TEXTURE_HEIGHT), c.size);
    EXPECT_EQ(level0(GL_TEXTURE_INTERNAL_FORMAT), c.format);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
}

INSTANTIATE_TEST_SUITE_P(Textures, TextureAssetTest,
                         ::testing::Values(TextureCase{"T_Snow_01_N.png", 1024, GL_RGBA},
                                           TextureCase{"T_Car_D.png", 512, GL_RGBA},
                                           TextureCase{"T_SnowParticle_01_D.png", 64, GL_RGBA}),
                         [](const ::testing::TestParamInfo<TextureCase>& info) {
                             std::string name = info.param.file;
                             return name.substr(2, name.find('.') - 2);
                         });

// ---------------------------------------------------------------------------------------------
// Snow normal map
// ---------------------------------------------------------------------------------------------

TEST(SnowNormalMap, DecodesToGentleUnitNormalsPointingUp)
{
    Pixels map = readPixels("T_Snow_01_N.png");
    ASSERT_EQ(map.channels, 4);
    double worstLength = 0.0;
    double steepest = 0.0;
    double lowestZ = 1.0;
    for (int y = 0; y < map.height; ++y) {
        for (int x = 0; x < map.width; ++x) {
            Normal n = normalAt(map, x, y);
            worstLength = std::fmax(worstLength, std::fabs(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z) - 1.0));
            steepest = std::fmax(steepest, std::sqrt(n.x * n.x + n.y * n.y));
            lowestZ = std::fmin(lowestZ, n.z);
        }
    }
    // Three components each rounded to 1/255 of the range.
    EXPECT_LT(worstLength, 0.012);
    EXPECT_GT(lowestZ, 0.9);
    // The shader doubles x and y by default: slopes stay below about 35 degrees even then.
    EXPECT_LT(steepest, 0.35);
    EXPECT_GT(steepest, 0.05) << "a flat map shows no snow";
}

TEST(SnowNormalMap, TilesAcrossBothEdges)
{
    Pixels map = readPixels("T_Snow_01_N.png");
    ASSERT_GT(map.width, 2);
    int w = map.width, h = map.height;
    // The step from the last column to the first must look like any step inside the image.
    double inside = meanStep(map, 0, w - 1, 0, h, 1, 0);
    double acrossX = meanStep(map, w - 1, w, 0, h, 1, 0);
    EXPECT_LT(acrossX, inside * 1.5 + 0.5) << "right edge does not continue into the left";
    double insideY = meanStep(map, 0, w, 0, h - 1, 0, 1);
    double acrossY = meanStep(map, 0, w, h - 1, h, 0, 1);
    EXPECT_LT(acrossY, insideY * 1.5 + 0.5) << "bottom edge does not continue into the top";
}

// The normals are the slopes of one surface when green runs along +v (down the rows): then the
// slope field has no curl. With green the other way round, the same pixels would curl strongly.
TEST(SnowNormalMap, GreenFollowsTheRowsDownward)
{
    Pixels map = readPixels("T_Snow_01_N.png");
    ASSERT_EQ(map.channels, 4);
    int w = map.width, h = map.height;
    std::vector<double> sx(static_cast<size_t>(w) * h), sy(sx.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Normal n = normalAt(map, x, y);
            sx[static_cast<size_t>(y) * w + x] = -n.x / n.z;
            sy[static_cast<size_t>(y) * w + x] = -n.y / n.z;
        }
    }
    auto s = [&](const std::vector<double>& field, int x, int y) {
        return field[static_cast<size_t>((y + h) % h) * w + (x + w) % w];
    };
    double curlDown = 0.0, curlUp = 0.0;
    for (int y = 0; y < h; y += 3) {
        for (int x = 0; x < w; x += 3) {
            double dsxdy = s(sx, x, y + 1) - s(sx, x, y - 1);
            double dsydx = s(sy, x + 1, y) - s(sy, x - 1, y);
            curlDown += std::fabs(dsxdy - dsydx);
            curlUp += std::fabs(dsxdy + dsydx);
        }
    }
    EXPECT_LT(curlDown, 0.5 * curlUp);
}

// ---------------------------------------------------------------------------------------------
// Track brush, as the program reads it: one float channel, (v / 255)^2.2
// ---------------------------------------------------------------------------------------------

class TrackBrush : public ::testing::Test {
protected:
    void SetUp() override
    {
        StdoutCapture out;
        brush = loadFloatImage(texturePath("T_Brush_02_DP.png").c_str(), 1);
        EXPECT_EQ(out.text(), "");
        ASSERT_NE(brush.data, nullptr);
    }
    void TearDown() override { stbi_image_free(brush.data); }

    float at(int x, int y) const { return brush.data[static_cast<size_t>(y) * brush.width + x]; }
    // The brush covers 5 world units; distance of pixel (x, y) from the centre in world units.
    double radius(int x, int y) const
    {
        double dx = (x + 0.5 - brush.width * 0.5) * 5.0 / brush.width;
        double dy = (y + 0.5 - brush.height * 0.5) * 5.0 / brush.height;
        return std::sqrt(dx * dx + dy * dy);
    }

    FloatImage brush;
};

TEST_F(TrackBrush, IsOneGreyChannelOf256Square)
{
    EXPECT_EQ(brush.width, 256);
    EXPECT_EQ(brush.height, 256);
    EXPECT_EQ(brush.channels, 1);
}

TEST_F(TrackBrush, IsZeroOnEveryBorderPixel)
{
    for (int i = 0; i < brush.width; ++i) {
        ASSERT_EQ(at(i, 0), 0.0f) << "top, column " << i;
        ASSERT_EQ(at(i, brush.height - 1), 0.0f) << "bottom, column " << i;
        ASSERT_EQ(at(0, i), 0.0f) << "left, row " << i;
        ASSERT_EQ(at(brush.width - 1, i), 0.0f) << "right, row " << i;
    }
}

// Stamped unrotated while the car turns: only a round brush draws the same track in every heading.
TEST_F(TrackBrush, IsMirrorAndDiagonalSymmetric)
{
    int w = brush.width, h = brush.height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            ASSERT_EQ(at(x, y), at(w - 1 - x, y)) << x << ", " << y;
            ASSERT_EQ(at(x, y), at(x, h - 1 - y)) << x << ", " << y;
            ASSERT_EQ(at(x, y), at(y, x)) << x << ", " << y;
        }
    }
}

// A full press, exactly 1, out to 2 units from the centre: the car's wheels reach 1.9 units from its
// centre and its wheel arches 1.95, in whatever heading, and only a full press takes high snow down
// to the car's plane. Then a smooth wall, untouched snow short of the border; the middle of the
// wall reads about half after the float conversion, so the stored bytes undo it.
TEST_F(TrackBrush, PressesFullyUnderTheWheelsInAnyHeadingAndFallsSmoothly)
{
    double wallMiddle = 0.0;
    int wallSamples = 0;
    for (int y = 0; y < brush.height; ++y) {
        for (int x = 0; x < brush.width; ++x) {
            double r = radius(x, y);
            float v = at(x, y);
            if (r <= 2.0) {
                ASSERT_EQ(v, 1.0f) << "core at radius " << r;
            }
            if (r >= 2.45) {
                ASSERT_EQ(v, 0.0f) << "outside at radius " << r;
            }
            if (std::fabs(r - 2.225) < 0.01) {
                wallMiddle += v;
                ++wallSamples;
            }
        }
    }
    ASSERT_GT(wallSamples, 0);
    EXPECT_NEAR(wallMiddle / wallSamples, 0.5, 0.06);

    // Along the middle row the press never rises again on the way out, and never jumps.
    int row = brush.height / 2;
    for (int x = brush.width / 2; x + 1 < brush.width; ++x) {
        EXPECT_LE(at(x + 1, row), at(x, row)) << "column " << x;
        EXPECT_LT(at(x, row) - at(x + 1, row), 0.08f) << "column " << x;
    }
}

// ---------------------------------------------------------------------------------------------
// Snow flake
// ---------------------------------------------------------------------------------------------

TEST(SnowFlake, AlphaFadesFromOpaqueToClearAtTheEdgeAndIsRound)
{
    Pixels flake = readPixels("T_SnowParticle_01_D.png");
    ASSERT_EQ(flake.channels, 4);
    int w = flake.width, h = flake.height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            if (border) {
                ASSERT_EQ(flake.at(x, y, 3), 0) << x << ", " << y;
            }
        }
    }
    EXPECT_EQ(flake.at(w / 2, h / 2, 3), 255);
    for (int x = w / 2; x + 1 < w; ++x)
        EXPECT_LE(flake.at(x + 1, h / 2, 3), flake.at(x, h / 2, 3)) << "column " << x;
    // Round: as opaque half-way toward the corner as half-way toward the side, at equal distance.
    int r = w / 4;
    int d = static_cast<int>(std::lround(r / std::sqrt(2.0)));
    EXPECT_NEAR(flake.at(w / 2 + r, h / 2, 3), flake.at(w / 2 + d, h / 2 + d, 3), 12);
}

// The colour is the flake's look against bright snow: light in the middle, darkening smoothly to a
// cold blue-grey rim that outlines it, with no step that filtering would show as a ring.
TEST(SnowFlake, ShadesFromALightMiddleToAColdBlueGreyRim)
{
    Pixels flake = readPixels("T_SnowParticle_01_D.png");
    ASSERT_EQ(flake.channels, 4);
    auto brightness = [&](int x, int y) {
        return 0.299 * flake.at(x, y, 0) + 0.587 * flake.at(x, y, 1) + 0.114 * flake.at(x, y, 2);
    };
    int w = flake.width, h = flake.height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            ASSERT_GE(flake.at(x, y, 2), flake.at(x, y, 1)) << "blue the strongest, " << x << ", " << y;
            ASSERT_GE(flake.at(x, y, 1), flake.at(x, y, 0)) << "then green, " << x << ", " << y;
        }
    }
    const double middle = brightness(w / 2, h / 2);
    const double rim = brightness(w - 1, h / 2);
    EXPECT_GT(middle, 190.0) << "a light middle";
    EXPECT_LT(rim, middle - 50.0) << "a rim that shows on white";
    EXPECT_GT(rim, 100.0) << "a rim that stays snow, not soot";
    for (int x = w / 2; x + 1 < w; ++x) {
        EXPECT_LE(brightness(x + 1, h / 2), brightness(x, h / 2) + 0.5) << "column " << x;
        EXPECT_LT(brightness(x, h / 2) - brightness(x + 1, h / 2), 12.0) << "column " << x;
    }
}

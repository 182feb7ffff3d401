// The sky box faces: they load silently as one complete cube map, and, read back through OpenGL's
// cube-map face orientation, they meet without seams, hold the terrain's haze colour at and below
// the horizon, darken toward the zenith and brighten toward the sun.
#include "render/Cubemap.h"

#include "support/GlContext.h"
#include "support/StdoutCapture.h"
#include "support/TestPaths.h"

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

const std::string skyFolder = testAssetsDir().string() + "/textures/skyboxes/Snow/";
const char* const faceFiles[6] = {"posx.jpg", "negx.jpg", "posy.jpg", "negy.jpg", "posz.jpg", "negz.jpg"};

struct Dir {
    double x, y, z;
};

Dir normalised(Dir d)
{
    double l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return {d.x / l, d.y / l, d.z / l};
}

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// The six faces as decoded, with look-ups by direction that follow OpenGL's face selection.
class Sky {
public:
    Sky()
    {
        for (int f = 0; f < 6; ++f) {
            int w = 0, h = 0;
            unsigned char* data = stbi_load((skyFolder + faceFiles[f]).c_str(), &w, &h, nullptr, 3);
            if (data == nullptr)
                continue;
            widths[f] = w;
            heights[f] = h;
            faces[f].assign(data, data + static_cast<size_t>(w) * h * 3);
            stbi_image_free(data);
        }
    }

    bool loaded() const
    {
        for (const auto& face : faces)
            if (face.empty())
                return false;
        return true;
    }

    int width(int face) const { return widths[face]; }
    int height(int face) const { return heights[face]; }

    Rgb pixel(int face, int s, int t) const
    {
        const unsigned char* p = &faces[face][(static_cast<size_t>(t) * widths[face] + s) * 3];
        return {double(p[0]), double(p[1]), double(p[2])};
    }

    // The direction through the centre of pixel (s, t), row 0 at the top of the file.
    Dir direction(int face, int s, int t) const
    {
        double sc = 2.0 * (s + 0.5) / widths[face] - 1.0;
        double tc = 2.0 * (t + 0.5) / heights[face] - 1.0;
        switch (face) {
        case 0: return {1.0, -tc, -sc};
        case 1: return {-1.0, -tc, sc};
        case 2: return {sc, 1.0, tc};
        case 3: return {sc, -1.0, -tc};
        case 4: return {sc, -tc, 1.0};
        default: return {-sc, -tc, -1.0};
        }
    }

    // The nearest pixel for a direction: the major axis picks the face, as OpenGL does.
    Rgb lookUp(Dir d) const
    {
        double ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
        int face;
        double sc, tc, ma;
        if (ax >= ay && ax >= az) {
            ma = ax;
            face = d.x > 0 ? 0 : 1;
            sc = d.x > 0 ? -d.z : d.z;
            tc = -d.y;
        } else if (ay >= az) {
            ma = ay;
            face = d.y > 0 ? 2 : 3;
            sc = d.x;
            tc = d.y > 0 ? d.z : -d.z;
        } else {
            ma = az;
            face = d.z > 0 ? 4 : 5;
            sc = d.z > 0 ? d.x : -d.x;
            tc = -d.y;
        }
        int w = widths[face], h = heights[face];
        int s = std::min(w - 1, std::max(0, static_cast<int>((sc / ma + 1.0) * 0.5 * w)));
        int t = std::min(h - 1, std::max(0, static_cast<int>((tc / ma + 1.0) * 0.5 * h)));
        return pixel(face, s, t);
    }

    // Mean brightness over a cone of directions around `centre`.
    double meanBrightness(Dir centre, double radius) const
    {
        centre = normalised(centre);
        // Two directions across the centre span the cone.
        Dir a = std::fabs(centre.y) < 0.9 ? Dir{centre.z, 0.0, -centre.x} : Dir{1.0, 0.0, 0.0};
        a = normalised(a);
        Dir b{centre.y * a.z - centre.z * a.y, centre.z * a.x - centre.x * a.z, centre.x * a.y - centre.y * a.x};
        double sum = 0.0;
        int count = 0;
        for (int i = -4; i <= 4; ++i) {
            for (int j = -4; j <= 4; ++j) {
                double u = radius * i / 4.0, v = radius * j / 4.0;
                Rgb c = lookUp({centre.x + a.x * u + b.x * v, centre.y + a.y * u + b.y * v,
                                centre.z + a.z * u + b.z * v});
                sum += (c.r + c.g + c.b) / 3.0;
                ++count;
            }
        }
        return sum / count;
    }

private:
    std::array<std::vector<unsigned char>, 6> faces;
    std::array<int, 6> widths{};
    std::array<int, 6> heights{};
};

// The terrain's haze colour in bytes, the colour the horizon must hold.
const Rgb haze{0.80 * 255, 0.84 * 255, 0.90 * 255};

double maxChannelDifference(Rgb a, Rgb b)
{
    return std::fmax(std::fabs(a.r - b.r), std::fmax(std::fabs(a.g - b.g), std::fabs(a.b - b.b)));
}

GLint faceLevel0(GLenum target, GLenum parameter)
{
    GLint value = -1;
    glGetTexLevelParameteriv(target, 0, parameter, &value);
    return value;
}

} // namespace

class SkyAssetsTest : public GlTest {};

TEST_F(SkyAssetsTest, LoadsSilentlyAsSixSquareFacesOfOneSize)
{
    StdoutCapture out;
    unsigned int cubeMap = loadCubemap(skyFolder);
    EXPECT_EQ(out.text(), "");
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
    GLint size = faceLevel0(GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_WIDTH);
    EXPECT_EQ(size, 1024);
    for (GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X; target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z; ++target) {
        EXPECT_EQ(faceLevel0(target, GL_TEXTURE_WIDTH), size) << "face " << target - GL_TEXTURE_CUBE_MAP_POSITIVE_X;
        EXPECT_EQ(faceLevel0(target, GL_TEXTURE_HEIGHT), size) << "face " << target - GL_TEXTURE_CUBE_MAP_POSITIVE_X;
        EXPECT_EQ(faceLevel0(target, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glDeleteTextures(1, &cubeMap);
}

TEST(SkyFaces, AreThreeChannelJpegs)
{
    for (const char* file : faceFiles) {
        int w = 0, h = 0, channels = 0;
        ASSERT_EQ(stbi_info((skyFolder + file).c_str(), &w, &h, &channels), 1) << file;
        EXPECT_EQ(channels, 3) << file;
    }
}

// Every border pixel has a neighbour one step beyond the edge on the adjoining face; the two must
// look alike, as two neighbours inside a face do.
TEST(SkyFaces, MeetWithoutSeams)
{
    Sky sky;
    ASSERT_TRUE(sky.loaded());
    double worst = 0.0, sum = 0.0;
    int count = 0;
    for (int f = 0; f < 6; ++f) {
        int w = sky.width(f), h = sky.height(f);
        for (int i = 0; i < w; ++i) {
            // Each edge pixel with its outward step; one step beyond it lies on the next face.
            const int edges[4][4] = {{i, 0, 0, -1}, {i, h - 1, 0, 1}, {0, i, -1, 0}, {w - 1, i, 1, 0}};
            for (const auto& e : edges) {
                // Pixel directions are linear in the pixel position: extrapolate from the
                // neighbour on the inside.
                Dir here = sky.direction(f, e[0], e[1]);
                Dir inward = sky.direction(f, e[0] - e[2], e[1] - e[3]);
                Dir beyond{2 * here.x - inward.x, 2 * here.y - inward.y, 2 * here.z - inward.z};
                double d = maxChannelDifference(sky.pixel(f, e[0], e[1]), sky.lookUp(beyond));
                worst = std::fmax(worst, d);
                sum += d;
                ++count;
            }
        }
    }
    EXPECT_LT(sum / count, 1.5);
    EXPECT_LT(worst, 10.0);
}

TEST(SkyFaces, HoldTheHazeColourAtAndBelowTheHorizon)
{
    Sky sky;
    ASSERT_TRUE(sky.loaded());
    double worst = 0.0;
    for (int f = 0; f < 6; ++f) {
        for (int t = 0; t < sky.height(f); t += 7) {
            for (int s = 0; s < sky.width(f); s += 7) {
                Dir d = normalised(sky.direction(f, s, t));
                if (d.y > 0.02)
                    continue;
                worst = std::fmax(worst, maxChannelDifference(sky.pixel(f, s, t), haze));
            }
        }
    }
    EXPECT_LE(worst, 3.0);
}

TEST(SkyFaces, DarkenTowardTheZenithAndBrightenTowardTheSun)
{
    Sky sky;
    ASSERT_TRUE(sky.loaded());
    double hazeBrightness = (haze.r + haze.g + haze.b) / 3.0;
    EXPECT_LT(sky.meanBrightness({0, 1, 0}, 0.15), hazeBrightness - 40.0);

    // The sun stands opposite the way its light travels, (cos 30 sin 20, -sin 30, cos 30 cos 20).
    Dir sun{-0.296198, 0.5, -0.813798};
    double atSun = sky.meanBrightness(sun, 0.1);
    // The same height on the far side of the sky, and a quarter turn away.
    double opposite = sky.meanBrightness({0.296198, 0.5, 0.813798}, 0.1);
    double aside = sky.meanBrightness({0.813798, 0.5, -0.296198}, 0.1);
    EXPECT_GT(atSun, opposite + 15.0);
    EXPECT_GT(atSun, aside + 15.0);
    EXPECT_GT(atSun, hazeBrightness);
}

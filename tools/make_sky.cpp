// make_sky: writes the six faces of textures/skyboxes/Snow/, a cold overcast winter sky. Each pixel
// is a pure function of its direction, so the faces meet without seams.
#include "AssetFile.h"
#include "Noise.h"

#include <cmath>
#include <string>

namespace {

constexpr int size = 1024;

struct Colour {
    double r, g, b;
};

Colour mix(const Colour& a, const Colour& b, double t)
{
    return {gen::lerp(a.r, b.r, t), gen::lerp(a.g, b.g, t), gen::lerp(a.b, b.b, t)};
}

// The terrain fades into exactly this colour before its far plane, so the horizon must match it.
const Colour haze{0.80, 0.84, 0.90};
// Overcast overhead: greyer and a little deeper than the haze.
const Colour zenith{0.55, 0.60, 0.68};
// Light from the sun, diffused by the overcast.
const Colour sunGlow{1.00, 0.97, 0.90};

// Where the sun stands: opposite the way its light travels, 30 degrees up.
struct Direction {
    double x, y, z;
};
Direction normalised(Direction d)
{
    double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return {d.x / length, d.y / length, d.z / length};
}
const Direction sun = normalised({-0.296198, 0.5, -0.813798});

Colour skyColour(Direction d)
{
    // Up to the horizon and for a few degrees above it, the sky is the haze.
    double release = gen::smoothstep(0.03, 0.32, d.y);
    if (release <= 0.0)
        return haze;

    double up = d.y > 0.0 ? d.y : 0.0;
    Colour sky = mix(haze, zenith, std::pow(up, 0.8));

    // The cloud deck: the direction projected onto a ceiling, so cloud shapes shrink toward the
    // horizon as a real deck does. Evaluated in space, never per face.
    double lift = 1.0 / (up + 0.35);
    double cx = d.x * lift * 1.7;
    double cz = d.z * lift * 1.7;
    double cy = up * 1.3;
    double shape = gen::fbm3(cx, cy, cz, 5, 7);
    double detail = gen::fbm3(cx * 3.1 + 9.0, cy * 3.1, cz * 3.1 - 4.0, 3, 8);
    double density = gen::smoothstep(-0.35, 0.45, shape + 0.18 * detail);
    // Thick bellies darken the overcast, thin gaps lighten it; the contrast fades toward the
    // horizon, where the deck is seen through more haze.
    double contrast = gen::smoothstep(0.05, 0.7, up);
    double shade = gen::lerp(0.05, -0.075, density) * contrast;
    sky = {sky.r + shade, sky.g + shade * 0.97, sky.b + shade * 0.92};

    // The sun behind the overcast: a wide glow and a brighter diffuse heart, thinned clouds there.
    double facing = d.x * sun.x + d.y * sun.y + d.z * sun.z;
    double wide = std::exp((facing - 1.0) * 3.0);
    double heart = std::exp((facing - 1.0) * 28.0);
    double core = std::exp((facing - 1.0) * 220.0);
    double glow = 0.12 * wide + 0.35 * heart * (1.0 - 0.4 * density) + 0.35 * core;
    sky = mix(sky, sunGlow, gen::clamp01(glow));

    return mix(haze, sky, release);
}

// OpenGL's cube-map orientation: sc and tc run from -1 to 1 across a face, rows from the top.
Direction faceDirection(int face, double sc, double tc)
{
    switch (face) {
    case 0:
        return {1.0, -tc, -sc};
    case 1:
        return {-1.0, -tc, sc};
    case 2:
        return {sc, 1.0, tc};
    case 3:
        return {sc, -1.0, -tc};
    case 4:
        return {sc, -tc, 1.0};
    default:
        return {-sc, -tc, -1.0};
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path assets = gen::assetsFolder(argc, argv);
    if (assets.empty())
        return 2;

    const char* names[6] = {"posx.jpg", "negx.jpg", "posy.jpg", "negy.jpg", "posz.jpg", "negz.jpg"};
    for (int face = 0; face < 6; ++face) {
        gen::Image image(size, size, 3);
        for (int t = 0; t < size; ++t) {
            for (int s = 0; s < size; ++s) {
                double sc = 2.0 * (s + 0.5) / size - 1.0;
                double tc = 2.0 * (t + 0.5) / size - 1.0;
                Colour c = skyColour(normalised(faceDirection(face, sc, tc)));
                uint8_t* pixel = image.at(s, t);
                pixel[0] = gen::toByte(c.r);
                pixel[1] = gen::toByte(c.g);
                pixel[2] = gen::toByte(c.b);
            }
        }
        if (!gen::writeJpg(assets / "textures" / "skyboxes" / "Snow" / names[face], image))
            return 1;
    }
    return 0;
}

// make_snow_flake: writes textures/T_SnowParticle_01_D.png, one soft round snow flake. Its alpha fades
// from opaque at the centre to nothing before the edge; its colour is the flake's shading against
// the bright snow field, on which a white flake would vanish: a light blue-grey in the middle that
// darkens toward the rim and so outlines the flake. Against the sky particle.frag draws the flake
// white and takes only the alpha from here.
#include "AssetFile.h"
#include "Noise.h"

#include <cmath>

namespace {

constexpr int size = 64;
// Alpha reaches 0 at this fraction of the half width, so every border pixel is clear.
constexpr double edge = 0.92;

// The shading from the middle out to the rim; beyond the rim, where the alpha is nearly gone, the
// colour stays the rim's, so that filtering at the fringe blends like with like.
constexpr double core[3] = {0.76, 0.82, 0.92};
constexpr double rim[3] = {0.46, 0.54, 0.68};
constexpr double shadeStart = 0.10;
constexpr double shadeEnd = 0.70;

double flakeAlpha(double radius)
{
    double r = gen::clamp01(radius / edge);
    double body = 1.0 - r * r;
    // A dense core with a long, soft fringe.
    return body * body * (0.75 + 0.25 * body);
}

// 0 in the middle, 1 at the rim and beyond, smooth in between.
double rimShare(double radius)
{
    double t = gen::clamp01((radius - shadeStart) / (shadeEnd - shadeStart));
    return t * t * (3.0 - 2.0 * t);
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path assets = gen::assetsFolder(argc, argv);
    if (assets.empty())
        return 2;

    gen::Image image(size, size, 4);
    const double half = size * 0.5;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double dx = (x + 0.5 - half) / half;
            double dy = (y + 0.5 - half) / half;
            double radius = std::sqrt(dx * dx + dy * dy);
            double share = rimShare(radius);
            uint8_t* pixel = image.at(x, y);
            for (int c = 0; c < 3; ++c)
                pixel[c] = gen::toByte(gen::lerp(core[c], rim[c], share));
            pixel[3] = gen::toByte(flakeAlpha(radius));
        }
    }
    return gen::writePng(assets / "textures" / "T_SnowParticle_01_D.png", image) ? 0 : 1;
}

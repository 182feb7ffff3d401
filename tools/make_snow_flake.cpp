// make_snow_flake: writes textures/T_SnowParticle_01_D.png, one soft round snow flake: white, with
// an alpha that fades from opaque at the centre to nothing before the edge.
#include "AssetFile.h"
#include "Noise.h"

#include <cmath>

namespace {

constexpr int size = 64;
// Alpha reaches 0 at this fraction of the half width, so every border pixel is clear.
constexpr double edge = 0.92;

double flakeAlpha(double radius)
{
    double r = gen::clamp01(radius / edge);
    double body = 1.0 - r * r;
    // A dense core with a long, soft fringe.
    return body * body * (0.75 + 0.25 * body);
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
            uint8_t* pixel = image.at(x, y);
            // White everywhere: filtering then never darkens the fringe.
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = gen::toByte(flakeAlpha(std::sqrt(dx * dx + dy * dy)));
        }
    }
    return gen::writePng(assets / "textures" / "T_SnowParticle_01_D.png", image) ? 0 : 1;
}

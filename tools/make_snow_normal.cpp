// make_snow_normal: writes textures/T_Snow_01_N.png, the tiling tangent-space normal map of
// wind-blown, granular snow that the terrain repeats five times across a chunk.
#include "AssetFile.h"
#include "Noise.h"
#include "UncompressedPng.h"

#include <cmath>
#include <vector>

namespace {

constexpr int size = 1024;
// One tile covers this many world units (a 51.2-unit chunk tiled 5 times).
constexpr double tileWorld = 10.24;
constexpr double twoPi = 6.283185307179586;

// Height in world units at tile coordinates (u, v) in [0, 1); u follows the image's columns, v its
// rows. Every term has a whole number of periods per tile, so the height tiles.
double snowHeight(double u, double v)
{
    // Wind ripples: one dominant direction, the crests meandering with a slow warp. Two trains of
    // slightly different spacing blend into each other, so crests fork and merge as real ones do.
    double warp = 1.8 * gen::tilingNoise2(u, v, 3, 11) + 0.6 * gen::tilingNoise2(u, v, 6, 12);
    double phaseA = twoPi * (4.0 * u + 1.0 * v) + warp;
    double phaseB = twoPi * (5.0 * u + 1.0 * v) + warp + 1.1 * gen::tilingNoise2(u, v, 4, 14);
    double blend = gen::smoothstep(-0.45, 0.45, gen::tilingNoise2(u, v, 2, 15));
    // A gentle windward slope and a steeper lee side: the first terms of a sawtooth.
    auto dune = [](double phase) {
        return std::sin(phase) - 0.25 * std::sin(2.0 * phase) + 0.06 * std::sin(3.0 * phase);
    };
    double ripple = gen::lerp(dune(phaseA), dune(phaseB), blend);
    double strength = 0.6 + 0.4 * gen::tilingNoise2(u, v, 3, 13);
    double height = 0.030 * strength * ripple;

    // Small secondary ripples across the big ones.
    double warpSmall = 1.0 * gen::tilingNoise2(u, v, 8, 21);
    double phaseSmall = twoPi * (11.0 * u + 4.0 * v) + warpSmall;
    height += 0.0035 * (0.5 + 0.5 * gen::tilingNoise2(u, v, 5, 22)) * std::sin(phaseSmall);

    // Soft lumps of drifted snow.
    height += 0.010 * gen::tilingNoise2(u, v, 10, 31) + 0.004 * gen::tilingNoise2(u, v, 24, 32);

    // Grain: crystals a few millimetres high, from clumps down to single pixels.
    height += 0.0012 * gen::tilingNoise2(u, v, 96, 41);
    height += 0.00055 * gen::tilingNoise2(u, v, 256, 42);
    height += 0.00030 * gen::tilingNoise2(u, v, 512, 43);
    return height;
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path assets = gen::assetsFolder(argc, argv);
    if (assets.empty())
        return 2;

    std::vector<double> height(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            height[static_cast<size_t>(y) * size + x] =
                snowHeight((x + 0.5) / size, (y + 0.5) / size);

    // Central differences that wrap around, so the slopes tile as the heights do.
    const double step = tileWorld / size;
    auto at = [&](int x, int y) {
        return height[static_cast<size_t>(gen::wrap(y, size)) * size + gen::wrap(x, size)];
    };
    // An opaque alpha channel that no shader reads: the driver then builds this map's mip levels with
    // the program it compiles for the snow flake's RGBA image, rather than compile one for RGB too.
    gen::Image image(size, size, 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double dx = (at(x + 1, y) - at(x - 1, y)) / (2.0 * step);
            double dy = (at(x, y + 1) - at(x, y - 1)) / (2.0 * step);
            // Red along +u, green along +v (rows downwards), blue up.
            double nx = -dx;
            double ny = -dy;
            double nz = 1.0;
            double length = std::sqrt(nx * nx + ny * ny + nz * nz);
            uint8_t* pixel = image.at(x, y);
            pixel[0] = gen::toByte(nx / length * 0.5 + 0.5);
            pixel[1] = gen::toByte(ny / length * 0.5 + 0.5);
            pixel[2] = gen::toByte(nz / length * 0.5 + 0.5);
            pixel[3] = 255;
        }
    }
    // Grain down to single pixels leaves little to compress: stored uncompressed, the program's
    // largest image decodes at the speed of a copy instead of being inflated and unfiltered at every
    // start, which cost about 33 ms.
    return gen::writeUncompressedPng(assets / "textures" / "T_Snow_01_N.png", image) ? 0 : 1;
}

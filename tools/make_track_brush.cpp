// make_track_brush: writes textures/T_Brush_02_DP.png, the grey press that is stamped under the car
// every frame: full strength under the whole of the car's wheels and wheel arches in any heading,
// falling smoothly to nothing just inside its border.
#include "AssetFile.h"
#include "Noise.h"

#include <cmath>

namespace {

constexpr int size = 256;
// The program stretches the brush over this many world units.
constexpr double footprint = 5.0;
// Full press within this radius, none beyond the outer one. The brush is stamped unrotated while the
// car turns, so the core is round: the car's wheels reach 1.9 units from its centre and the ends of
// its wheel arches 1.95, and a full press takes the snow down to the car's plane however high it
// lies. The wall ends short of the border pixels' centres, 2.49 units out.
constexpr double coreRadius = 2.0;
constexpr double outerRadius = 2.45;
// The program reads the brush as floats, (v / 255) to the power 2.2: store the inverse power.
constexpr double loadGamma = 2.2;

// The press the program should see, 0 to 1, at `radius` world units from the centre.
double press(double radius)
{
    // Smoothstep: no kink where the wall meets the floor of the track or the untouched snow, and the
    // gentlest steepest point of the smooth curves over so short a wall.
    return 1.0 - gen::smoothstep(coreRadius, outerRadius, radius);
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path assets = gen::assetsFolder(argc, argv);
    if (assets.empty())
        return 2;

    gen::Image image(size, size, 1);
    const double pixel = footprint / size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Pixel centres, measured from the image centre, so the brush is mirror and
            // rotation symmetric.
            double dx = (x + 0.5) * pixel - footprint * 0.5;
            double dy = (y + 0.5) * pixel - footprint * 0.5;
            double value = press(std::sqrt(dx * dx + dy * dy));
            *image.at(x, y) = gen::toByte(std::pow(value, 1.0 / loadGamma));
        }
    }
    return gen::writePng(assets / "textures" / "T_Brush_02_DP.png", image) ? 0 : 1;
}

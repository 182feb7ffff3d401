// make_track_brush: writes textures/T_Brush_02_DP.png, the grey press that is stamped under the car
// every frame: full strength over the car's width, falling smoothly to nothing well inside its border.
#include "AssetFile.h"
#include "Noise.h"

#include <cmath>

namespace {

constexpr int size = 256;
// The program stretches the brush over this many world units.
constexpr double footprint = 5.0;
// Full press within this radius (the car is 2 units wide), none beyond the outer one.
constexpr double coreRadius = 1.0;
constexpr double outerRadius = 1.8;
// The program reads the brush as floats, (v / 255) to the power 2.2: store the inverse power.
constexpr double loadGamma = 2.2;

// The press the program should see, 0 to 1, at `radius` world units from the centre.
double press(double radius)
{
    double t = gen::clamp01((radius - coreRadius) / (outerRadius - coreRadius));
    // Smootherstep: no kink where the wall meets the floor of the track or the untouched snow.
    double falloff = t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
    return 1.0 - falloff;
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

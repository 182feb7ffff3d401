// A screenshot of the real program after a short drive, judged by regions and colours: the sky
// above the horizon, the snow field with its relief, the red car in the middle, and snow falling.
#include "support/ProgramRun.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono_literals;

namespace {

double luminance(Rgb p) { return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b; }

double luminanceSpread(const Screenshot& shot, Rect r)
{
    double sum = 0.0, squares = 0.0;
    long n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            double l = luminance(shot.at(x, y));
            sum += l;
            squares += l * l;
            ++n;
        }
    double mean = sum / static_cast<double>(n);
    return std::sqrt(squares / static_cast<double>(n) - mean * mean);
}

long changedPixels(const Screenshot& a, const Screenshot& b)
{
    long n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        Rgb p = a.pixels[i], q = b.pixels[i];
        n += (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 12) ? 1 : 0;
    }
    return n;
}

bool carPaint(Rgb p) { return p.r > 110 && p.r > p.g + 60 && p.r > p.b + 60; }

} // namespace

TEST(SceneScreenshot, ShowsSkySnowFieldCarAndFallingSnow)
{
    XServer server;
    ASSERT_TRUE(server.ok());
    Sandbox sandbox;
    ProgramRun program(server, sandbox.runDir());
    ASSERT_TRUE(program.waitForWindow(120s));
    program.stillScreenshot();

    // A short drive, a second and a half of throttle: the picture's regions are judged where it
    // ends, which the car's own clock fixes whatever the frame rate.
    EXPECT_TRUE(program.holdKey(XK_w, 1500ms, 2));
    // Zoom out to a field of view of 90 degrees, so the orbit view reaches over the horizon.
    program.scroll(-45);
    Screenshot shot = program.stillScreenshot();
    Screenshot later;
    program.waitForScreen([&](const Screenshot& s) { return changedPixels(shot, s) > 20; }, 120s, &later);
    ASSERT_EQ(shot.width, 1400);
    ASSERT_EQ(shot.height, 800);

    const Rect skyBand{0, 0, 1400, 60};
    Rgb sky = shot.mean(skyBand);
    EXPECT_GT(sky.b, sky.r) << "the sky is a cold blue-grey";
    EXPECT_GT(luminance(sky), 150.0);
    EXPECT_GT(std::abs(sky.r - 66), 40) << "the clear colour shows where the sky box should be";
    EXPECT_LT(luminanceSpread(shot, skyBand), 20.0) << "an overcast sky, not a busy picture";

    const Rect field{0, 520, 1400, 800};
    EXPECT_GT(luminance(shot.mean(field)), 140.0) << "snow is bright";
    EXPECT_GT(luminanceSpread(shot, field), 6.0) << "the snow field shows no relief";

    const Rect middle{450, 200, 950, 600};
    EXPECT_GT(shot.count(middle, carPaint), 2000) << "no car in the middle of the orbit view";
    EXPECT_LT(shot.count({0, 0, 300, 800}, carPaint), 50) << "car colours away from the car";

    // Nothing else moves once the car has stopped: what changes from frame to frame is the snowfall.
    // The flakes are aged by the whole frame in the update that spawns them, so a frame longer than
    // about two seconds carries each one to the ground before it is ever drawn; below that the
    // snowfall shows at any frame rate.
    long changed = changedPixels(shot, later);
    EXPECT_GT(changed, 20) << "no snow is falling";
    EXPECT_LT(changed, static_cast<long>(shot.pixels.size() / 20)) << "more than falling snow changed";

    if (HasFailure()) {
        shot.savePng("scene-screenshot.png");
        later.savePng("scene-screenshot-later.png");
    }
    program.requestClose();
    ProgramResult result = program.wait(120s);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");
}

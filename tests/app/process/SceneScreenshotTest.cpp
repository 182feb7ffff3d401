// A screenshot of the real program after a short drive, judged by regions and colours: the sky
// above the horizon, the snow field with its relief, the red car in the middle, and snow falling.
#include "support/ProgramTest.h"
#include "support/ScenePicture.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono_literals;

namespace {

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

} // namespace

using SceneScreenshot = ProgramTest;

TEST_F(SceneScreenshot, ShowsSkySnowFieldCarAndFallingSnow)
{
    ASSERT_TRUE(start());
    program->stillScreenshot();

    // A short drive, a second and a half of throttle: the picture's regions are judged where it
    // ends, which the car's own clock fixes whatever the frame rate.
    EXPECT_TRUE(program->holdKey(XK_w, 1500ms, 2));
    // Zoom out to a field of view of 90 degrees, so the orbit view reaches over the horizon.
    program->scroll(-45);
    Screenshot shot = program->stillScreenshot();
    Screenshot later;
    program->waitForScreen([&](const Screenshot& s) { return changedPixels(shot, s) > 20; }, 120s, &later);
    ASSERT_TRUE(wholeWindow(shot)) << shot.width << " x " << shot.height;

    expectSkySnowCarAndSnowfall(shot, later);
    EXPECT_LT(luminanceSpread(shot, {0, 0, 1400, 60}), 20.0) << "an overcast sky, not a busy picture";
    EXPECT_GT(luminanceSpread(shot, {0, 520, 1400, 800}), 6.0) << "the snow field shows no relief";

    if (HasFailure()) {
        shot.savePng("scene-screenshot.png");
        later.savePng("scene-screenshot-later.png");
    }
    ProgramResult result = closeAndWait();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");
}

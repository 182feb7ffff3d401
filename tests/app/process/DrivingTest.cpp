// Driving the real program with real key presses under its own X server: W drives the car off and
// the track it pressed stays, C cycles the camera, M switches to wire-frame, and closing the window
// still ends with exit code 0 and nothing printed.
#include "support/ProgramTest.h"
#include "support/ScenePicture.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace std::chrono_literals;

namespace {

// Share of the pixels that show the clear colour: only wire-frame drawing leaves it visible, since
// the sky box covers the whole background otherwise.
double clearColourShare(const Screenshot& shot)
{
    return static_cast<double>(shot.count(shot.whole(), clearColour)) / static_cast<double>(shot.pixels.size());
}

// How much bluer than red a colour is: the tint of packed snow.
int blueness(Rgb p) { return p.b - p.r; }

} // namespace

using Driving = ProgramTest;

TEST_F(Driving, KeysDriveTheCarAndSwitchTheViews)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(program->waitForScreen([](const Screenshot& s) { return clearColourShare(s) < 0.01; }, 120s))
        << "the scene never covered the clear colour";

    // C from the start-up orbit: the free camera stands still above the origin, where the car
    // starts and has stood, stamping the snow under it, since the first frame.
    Screenshot orbitStart = program->stillScreenshot();
    program->tapKey(XK_c);
    EXPECT_TRUE(program->waitForChange(orbitStart, 8.0, 120s)) << "C did not switch to the free view";
    Screenshot freeBefore = program->stillScreenshot();
    ASSERT_GT(freeBefore.count(freeBefore.whole(), carPaint), 10000) << "the free view does not show the car";
    // W held until the car has driven out of the view, toward its bottom, however many frames or
    // seconds that takes.
    program->keyDown(XK_w);
    bool gone = program->waitForScreen([](const Screenshot& s) { return s.count(s.whole(), carPaint) == 0; }, 300s);
    program->keyUp(XK_w);
    EXPECT_TRUE(gone) << "holding W did not drive the car out of the free view";
    Screenshot freeAfter = program->stillScreenshot();
    // Where the car stood, the floor of the track it pressed now shows: packed snow, bluer grey than
    // the untouched powder away from the path, however the slopes around it catch the light.
    const Rect underTheCar{600, 300, 800, 420};
    const Rect awayFromThePath{0, 660, 150, 790};
    EXPECT_GT(blueness(freeAfter.mean(underTheCar)), blueness(freeAfter.mean(awayFromThePath)) + 10)
        << "no track where the car stood";
    EXPECT_GT(freeBefore.difference(freeAfter, underTheCar), 20.0) << "the car did not leave its place";
    EXPECT_LT(freeBefore.difference(freeAfter, awayFromThePath), 2.0) << "the snow away from the track changed";
    if (HasFailure()) {
        freeBefore.savePng("driving-free-before.png");
        freeAfter.savePng("driving-free-after.png");
    }

    // C: the follow view, which W carries along with the car.
    program->tapKey(XK_c);
    EXPECT_TRUE(program->waitForChange(freeAfter, 8.0, 120s)) << "C did not switch to the follow view";
    Screenshot follow = program->stillScreenshot();
    program->keyDown(XK_w);
    EXPECT_TRUE(program->waitForChange(follow, 4.0, 120s)) << "holding W did not move the view";
    program->keyUp(XK_w);
    follow = program->stillScreenshot();

    // C: back to the orbit view.
    program->tapKey(XK_c);
    EXPECT_TRUE(program->waitForChange(follow, 8.0, 120s)) << "C did not switch to the orbit view";
    Screenshot orbit = program->stillScreenshot();

    // M: wire-frame lets the clear colour show between the lines; M again fills them.
    EXPECT_LT(clearColourShare(orbit), 0.01);
    program->tapKey(XK_m);
    Screenshot lines;
    EXPECT_TRUE(program->waitForScreen([](const Screenshot& s) { return clearColourShare(s) > 0.2; }, 120s, &lines))
        << "M did not switch to wire-frame";
    program->tapKey(XK_m);
    EXPECT_TRUE(program->waitForScreen([](const Screenshot& s) { return clearColourShare(s) < 0.01; }, 120s));

    ProgramResult result = closeAndWait();
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");
}

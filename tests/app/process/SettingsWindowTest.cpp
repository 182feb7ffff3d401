// The settings window of the real program: Escape shows it and frees the cursor, Escape hides it and
// captures the cursor again, and its "Quit application" button ends the program with exit code 0
// and nothing printed.
#include "support/ProgramTest.h"
#include "support/SettingsWindowDriver.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

using SettingsWindow = ProgramTest;

TEST_F(SettingsWindow, EscapeShowsItAndFreesTheCursorAndQuitEndsTheProgram)
{
    ASSERT_TRUE(start());
    Screenshot scene = program->stillScreenshot();
    EXPECT_EQ(findQuitButton(scene).x1, 0) << "the settings window shows before Escape";
    EXPECT_TRUE(pointerGrabbed(server)) << "the cursor is not captured at start";

    program->tapKey(XK_Escape);
    Screenshot shown;
    EXPECT_TRUE(program->waitForScreen([](const Screenshot& s) { return findQuitButton(s).x1 > 0; }, 120s, &shown));
    EXPECT_FALSE(pointerGrabbed(server)) << "Escape did not free the cursor";

    program->tapKey(XK_Escape);
    EXPECT_TRUE(program->waitForScreen([](const Screenshot& s) { return findQuitButton(s).x1 == 0; }, 120s));
    EXPECT_TRUE(pointerGrabbed(server)) << "hiding the window did not capture the cursor again";

    ASSERT_TRUE(quitThroughSettings(*program, 120s));
    ProgramResult result = program->wait(120s);
    EXPECT_TRUE(result.finished) << "Quit application did not end the program";
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");
}

// The program built with AddressSanitizer and UndefinedBehaviorSanitizer, driven through a scripted
// drive that crosses into the next chunk, turns, cycles the cameras, draws wire-frame, opens the
// settings and quits: no invalid read or write, no undefined behaviour, exit code 0.
#include "support/ProgramTest.h"
#include "support/SettingsWindowDriver.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

using MemoryCheck = ProgramTest;

TEST_F(MemoryCheck, ScriptedDriveIsClean)
{
    // Leaks are not the question here (the GL driver keeps its own until exit); bad accesses are.
    ASSERT_TRUE(start(300s, KELVARIN_SANITIZED_EXECUTABLE,
                      {"ASAN_OPTIONS=detect_leaks=0:halt_on_error=1", "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"}));
    program->stillScreenshot();

    // Far enough to cross into the next chunk, 25.6 units ahead, whatever the frame rate: six
    // seconds of throttle on the program's own clock. Then a left turn and a right one while it
    // coasts.
    EXPECT_TRUE(program->holdKey(XK_w, 6s, 5));
    EXPECT_TRUE(program->holdKey(XK_a, 0ms, 2));
    EXPECT_TRUE(program->holdKey(XK_d, 0ms, 2));
    // Every camera, wire-frame and back, a zoom; each seen in frames of its own.
    for (int i = 0; i < 3; ++i) {
        program->tapKey(XK_c);
        program->waitForFrames(2, 600s);
    }
    program->tapKey(XK_m);
    program->waitForFrames(2, 600s);
    program->tapKey(XK_m);
    program->scroll(3);
    program->waitForFrames(2, 600s);
    EXPECT_TRUE(program->running());

    ASSERT_TRUE(quitThroughSettings(*program, 120s));
    ProgramResult result = program->wait(300s);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");
}

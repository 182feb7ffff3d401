// The real program when memory runs out in its own code, made to happen by a shim that fails one
// allocation (support/shims/FailAllocation.cpp): the program says what it was making and ends with
// exit code 1, not by a signal.
#include "support/ProgramTest.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

using namespace std::chrono_literals;

namespace {

struct FailedAllocation {
    const char* name;
    const char* bytes;        // the first allocation of at least this many bytes fails
    const char* afterFrames;  // once this many buffer swaps were made (the sky colour's first one counts)
    const char* line;
};

void PrintTo(const FailedAllocation& failed, std::ostream* out) { *out << failed.name; }

class OutOfMemory : public ProgramTest, public ::testing::WithParamInterface<FailedAllocation> {};

} // namespace

TEST_P(OutOfMemory, SaysWhatWasBeingMadeAndEndsWithExitCodeOne)
{
    const FailedAllocation& failed = GetParam();
    // A layout for the settings window's first frame to read: an allocation that a frame is sure to make.
    std::ofstream(sandbox->runDir() / "imgui.ini") << "[Window][Kelvarin - Settings]\nPos=200,100\nSize=500,500\n";
    if (start(120s, KELVARIN_EXECUTABLE,
              {"LD_PRELOAD=" KELVARIN_FAIL_ALLOCATION_SHIM, std::string("KELVARIN_FAIL_ALLOCATION_BYTES=") + failed.bytes,
               std::string("KELVARIN_FAIL_ALLOCATION_AFTER_FRAMES=") + failed.afterFrames}))
        program->tapKey(XK_Escape);  // gone already when the start-up failed
    ProgramResult result = program->wait(300s);
    EXPECT_TRUE(result.finished) << "the program did not end";
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, std::string(failed.line) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Allocations, OutOfMemory,
    ::testing::Values(
        // The first of 8 MiB or more: the terrain's shared plane, 263,169 vertices of 56 bytes.
        FailedAllocation{"StartUp", "8388608", "0", "Out of memory while making the scene"},
        FailedAllocation{"Frame", "1", "2", "Out of memory while making a frame"}),
    [](const ::testing::TestParamInfo<FailedAllocation>& info) { return info.param.name; });

// The real program on a copy of its assets with one file missing or corrupted: it writes exactly
// the lines that file's loader owes, as the in-process table finds, runs on with what it has, and
// still ends with exit code 0 when "Quit application" is clicked. One row of each kind of loader.
// Then what the program meets outside its assets: a layout file that would block or swamp the GUI
// library's read, and a standard output whose reader has gone.
#include "support/BadAssets.h"
#include "support/ProgramTest.h"
#include "support/SettingsWindowDriver.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

class BadAssetsInTheProgram : public ProgramTest, public ::testing::WithParamInterface<BadAsset> {};

} // namespace

TEST_P(BadAssetsInTheProgram, ReportsTheSameLinesRunsOnAndQuits)
{
    const BadAsset& row = GetParam();
    row.applyTo(*sandbox);

    ASSERT_TRUE(start()) << "the program did not come up";
    EXPECT_TRUE(program->waitForFrames(2, 120s)) << "the program did not run on";
    EXPECT_TRUE(quitThroughSettings(*program, 120s)) << "no settings window";
    ProgramResult result = program->wait(120s);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    ConsoleLines lines = readConsole(result.output);
    EXPECT_EQ(lines.messages, row.messages) << result.output;
    EXPECT_EQ(lines.problems, std::vector<std::string>()) << result.output;
}

INSTANTIATE_TEST_SUITE_P(OneOfEachLoader, BadAssetsInTheProgram,
                         ::testing::Values(badAssetRow("shaders/basic.frag", "missing"),
                                           badAssetRow("textures/T_Car_D.png", "corrupted"),
                                           badAssetRow("models/car.obj", "missing")),
                         [](const ::testing::TestParamInfo<BadAsset>& info) { return caseName(info.param); });

namespace {

struct HostileLayout {
    const char* name;
    std::function<void(const std::filesystem::path& file)> place;
    const char* reason;
};

void PrintTo(const HostileLayout& layout, std::ostream* out) { *out << layout.name; }

class HostileLayoutFile : public ProgramTest, public ::testing::WithParamInterface<HostileLayout> {};

} // namespace

// The settings window's first frame is where the library reads its layout: the program must come
// through it, keep drawing, and end on the window manager's close request.
TEST_P(HostileLayoutFile, LeavesTheProgramResponsive)
{
    GetParam().place(sandbox->runDir() / "imgui.ini");

    ASSERT_TRUE(start());
    ASSERT_TRUE(program->waitForFrames(2, 120s));
    program->tapKey(XK_Escape);
    EXPECT_TRUE(program->waitForScreen([](const Screenshot& s) { return findQuitButton(s).x1 > 0; }, 120s))
        << "the settings window never showed";
    EXPECT_TRUE(program->waitForFrames(2, 120s)) << "the frames stopped";
    ProgramResult result = closeAndWait();
    EXPECT_TRUE(result.finished) << "the close request was not handled";
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "Layout file imgui.ini " + std::string(GetParam().reason) +
                                 ": the settings window's layout is neither read nor saved\n");
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, HostileLayoutFile,
    ::testing::Values(
        // Opening it to read would wait for a writer forever.
        HostileLayout{"Fifo", [](const std::filesystem::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); },
                      "is not a regular file"},
        // A gigabyte of nothing, which takes no disk: read whole, it froze the frames for seconds.
        HostileLayout{"Gigabyte",
                      [](const std::filesystem::path& f) {
                          std::ofstream(f, std::ios::binary).put('\n');
                          std::filesystem::resize_file(f, std::uintmax_t(1) << 30);
                      },
                      "is larger than 1048576 bytes"}),
    [](const ::testing::TestParamInfo<HostileLayout>& info) { return info.param.name; });

// Standard output is a pipe whose reader has gone (as in `kelvarin | head -c0`), and a missing
// texture makes the program write a line to it: the line is lost, the program is not.
using ClosedStandardOutput = ProgramTest;

TEST_F(ClosedStandardOutput, CostsTheLinesNotTheProgram)
{
    sandbox->removeAsset("textures/T_Car_D.png");
    // The pipe is a FIFO opened for reading and writing, then for writing, then its reader closed:
    // no reader is left before the program starts, whatever the timing.
    const std::filesystem::path launcher = sandbox->runDir().parent_path() / "closed-output.sh";
    std::ofstream(launcher) << "#!/bin/sh\n"
                               "mkfifo ../closed-output\n"
                               "exec 3<>../closed-output 1>../closed-output 3<&-\n"
                               "rm ../closed-output\n"
                               "exec \"$KELVARIN\"\n";
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);

    ASSERT_TRUE(start(120s, launcher.string(), {"KELVARIN=" KELVARIN_EXECUTABLE}));
    EXPECT_TRUE(program->waitForFrames(3, 120s)) << "the program did not run on";
    ProgramResult result = closeAndWait();
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");  // standard error: nothing
}

// The real program on a copy of its assets with one file missing or corrupted: it writes exactly
// the lines that file's loader owes, as the in-process table finds, runs on with what it has, and
// still ends with exit code 0 when "Quit application" is clicked. One row of each kind of loader.
#include "support/BadAssets.h"
#include "support/SettingsWindowDriver.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class BadAssetsInTheProgram : public ::testing::TestWithParam<BadAsset> {};

} // namespace

TEST_P(BadAssetsInTheProgram, ReportsTheSameLinesRunsOnAndQuits)
{
    const BadAsset& row = GetParam();
    XServer server;
    ASSERT_TRUE(server.ok());
    Sandbox sandbox;
    row.applyTo(sandbox);

    ProgramRun program(server, sandbox.runDir());
    ASSERT_TRUE(program.waitForWindow(120s)) << "the program did not come up";
    EXPECT_TRUE(program.waitForFrames(2, 120s)) << "the program did not run on";
    EXPECT_TRUE(quitThroughSettings(program, 120s)) << "no settings window";
    ProgramResult result = program.wait(120s);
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

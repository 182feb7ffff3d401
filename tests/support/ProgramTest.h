// The fixture of the process tests: an X server of the test's own, a sandbox copy of the assets
// that the test may damage first, and the real program started in it.
#pragma once

#include "app/FrameClock.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.ok()) << "Xvfb did not start"; }

    // Starts the program (the normal build unless another executable is named) in the sandbox's
    // run folder; true once its window is up.
    bool start(std::chrono::seconds timeout = std::chrono::seconds(120),
               const std::string& executable = KELVARIN_EXECUTABLE, const std::vector<std::string>& environment = {})
    {
        program = std::make_unique<ProgramRun>(server, sandbox->runDir(), executable, environment);
        return program->waitForWindow(timeout);
    }

    // The window manager's close request, and the end of the program.
    ProgramResult closeAndWait(std::chrono::seconds timeout = std::chrono::seconds(120))
    {
        program->requestClose();
        return program->wait(timeout);
    }

    XServer server;
    std::unique_ptr<Sandbox> sandbox = std::make_unique<Sandbox>();  // a test may start over with a fresh one
    std::unique_ptr<ProgramRun> program;                              // ends first, the server last
};

// Whether a screenshot holds the whole window, of the size that the program asks for.
inline bool wholeWindow(const Screenshot& shot)
{
    return shot.width == static_cast<int>(windowWidth) && shot.height == static_cast<int>(windowHeight);
}

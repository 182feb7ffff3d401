// The whole program in the shared hidden window, started afresh for each test with the real assets.
#pragma once

#include "app/Application.h"

#include "ProgramGlobals.h"

#include "support/GlContext.h"

#include <unistd.h>

#include <optional>

class AppTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // The program opens "../assets/...": any folder of the source tree sits beside assets/.
        ASSERT_EQ(chdir(KELVARIN_SOURCE_DIR "/tests"), 0);
        resetProgramGlobals();
        app.emplace(window);
    }
    void TearDown() override
    {
        app.reset();
        GlTest::TearDown();
    }

    std::optional<Application> app;
};

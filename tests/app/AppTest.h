// The whole program in the shared hidden window, started afresh for each test with the real assets.
#pragma once

#include "app/Application.h"

#include "ProgramGlobals.h"

#include "support/GlContext.h"
#include "support/TestPaths.h"

#include <optional>

class AppTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        ASSERT_TRUE(enterFolderBesideAssets());
        resetProgramGlobals();
        app.emplace(window);
    }
    void TearDown() override
    {
        app.reset();
        GlTest::TearDown();
    }

    TerrainScene& terrainScene() { return app->scene->terrainScene; }

    std::optional<Application> app;
};

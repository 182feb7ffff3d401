// The whole program in the shared hidden window, started afresh for each test with the real assets.
#pragma once

#include "app/Application.h"

#include "ProgramGlobals.h"

#include "support/GlContext.h"
#include "support/TestPaths.h"

#include <glad/gl.h>

#include <optional>
#include <vector>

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

    // Chunk `index`'s height map as the program generated it: 512 × 512 bytes, row by row.
    std::vector<unsigned char> heightMapBytes(size_t index)
    {
        std::vector<unsigned char> bytes(512 * 512);
        glBindTexture(GL_TEXTURE_2D, terrainScene().heightMaps[index]);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, bytes.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
        return bytes;
    }

    std::optional<Application> app;
};

// The whole program in the shared hidden window, started afresh for each test with the real assets,
// stepped as its frame loop steps it and read through its own sizes.
#pragma once

#include "app/Application.h"

#include "ProgramGlobals.h"

#include "support/GlContext.h"
#include "support/TestPaths.h"

#include <glad/gl.h>
#include <glm/glm.hpp>

#include <cstddef>
#include <optional>
#include <vector>

class AppTest : public GlTest {
protected:
    // A fixture that starts the program itself (from other assets, or watching what it writes)
    // passes false and calls restart() when it is ready.
    explicit AppTest(bool startInSetUp = true) : startInSetUp(startInSetUp) {}

    void SetUp() override
    {
        GlTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(enterFolderBesideAssets());
        if (startInSetUp)
            restart();
    }
    void TearDown() override
    {
        app.reset();
        GlTest::TearDown();
    }

    // A fresh program, as at start-up: the globals back to their first values, then the application.
    void restart()
    {
        app.reset();
        resetProgramGlobals();
        app.emplace(window);
    }

    // One update phase with a time step of `seconds`, as the frame loop runs it once its clock has
    // moved on by that much. No GL call, so any thread may run it.
    void step(float seconds)
    {
        deltaTime = seconds;
        app->update();
    }

    TerrainScene& terrainScene() { return app->scene->terrainScene; }

    // The pixel of chunk `chunk`'s trace map under a world point near that chunk, found as
    // TraceMap::Stamp finds the brush's centre: column along world x, row along world z, outside the
    // map where the point lies beyond the chunk.
    glm::ivec2 tracePixel(size_t chunk, glm::vec3 world)
    {
        return pixelAt(chunkFraction(terrainScene().terrain.GetChunks()[chunk], world));
    }

    // Where a pixel lies in a trace map's buffer, and in a read-back of its texture.
    static size_t traceIndex(glm::ivec2 pixel)
    {
        return static_cast<size_t>(pixel.y) * static_cast<size_t>(traceMapResolution.x) + static_cast<size_t>(pixel.x);
    }

    // The chunk whose trace map covers a world point, if the ring reaches it. A point just below a
    // chunk's smallest x or z belongs to the chunk beside it, though its pixel there truncates to 0.
    std::optional<size_t> chunkHolding(glm::vec3 world)
    {
        const std::vector<TerrainChunk> chunks = terrainScene().terrain.GetChunks();
        for (size_t i = 0; i < chunks.size(); ++i) {
            const glm::vec2 uv = chunkFraction(chunks[i], world);
            if (!(uv.x >= 0.0f && uv.y >= 0.0f && uv.x <= 1.0f && uv.y <= 1.0f))
                continue;  // also a point that is not a number
            const glm::ivec2 pixel = pixelAt(uv);
            if (pixel.x < traceMapResolution.x && pixel.y < traceMapResolution.y)
                return i;
        }
        return std::nullopt;
    }

    // The trace under a world point, read from the map of the chunk that holds it.
    float traceAt(glm::vec3 world)
    {
        const std::optional<size_t> chunk = chunkHolding(world);
        if (!chunk) {
            ADD_FAILURE() << "no chunk holds " << world.x << ", " << world.z;
            return -1.0f;
        }
        return terrainScene().traceMaps[*chunk].GetData()[traceIndex(tracePixel(*chunk, world))];
    }
    // The same for a point on the ground given by its x and z.
    float traceAt(glm::vec2 ground) { return traceAt(glm::vec3(ground.x, 0.0f, ground.y)); }

    // Chunk `index`'s height map as the program generated it: heightmapSize × heightmapSize bytes, row by
    // row.
    std::vector<unsigned char> heightMapBytes(size_t index)
    {
        std::vector<unsigned char> bytes(static_cast<size_t>(heightmapSize) * heightmapSize);
        glBindTexture(GL_TEXTURE_2D, terrainScene().heightMaps[index]);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, bytes.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
        return bytes;
    }

    std::optional<Application> app;

private:
    // A world point as a fraction of a chunk along x and z, 0 at its edge of smallest x or z and 1
    // at the opposite edge, and the pixel at that fraction, truncated toward zero: as the stamp
    // takes them.
    glm::vec2 chunkFraction(const TerrainChunk& chunk, glm::vec3 world)
    {
        const glm::vec3 rel = world - chunk.GetTransform()->getLocalPosition();
        return glm::vec2(rel.x, rel.z) / terrainScene().chunkSize + glm::vec2(0.5f, 0.5f);
    }
    static glm::ivec2 pixelAt(glm::vec2 fraction)
    {
        return {static_cast<int>(fraction.x * static_cast<float>(traceMapResolution.x)),
                static_cast<int>(fraction.y * static_cast<float>(traceMapResolution.y))};
    }

    bool startInSetUp;
};

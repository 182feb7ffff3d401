// The whole scene in a hidden window with the real assets: real frames with a chosen input and time
// step, the tracks they leave, the ring's moves, the passes' GL state and the settings reaching the
// shaders.
#include "AppTest.h"

#include "support/StdoutCapture.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <vector>

namespace {

// Reads mip level 0 of the texture's red channel as one float per pixel, row after row, then
// unbinds it so that later draws don't find it bound. The width is cast to size_t before the
// multiply so the product is a size_t.
std::vector<float> readTexture(unsigned int texture, glm::ivec2 resolution)
{
    std::vector<float> pixels(static_cast<size_t>(resolution.x) * resolution.y);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

// The vector must not be empty: on an empty one max_element returns end, and dereferencing it is
// undefined.
float maxOf(const std::vector<float>& values) { return *std::max_element(values.begin(), values.end()); }

class SceneTest : public AppTest {
protected:
    SceneTest() : AppTest(false) {}

    void SetUp() override
    {
        AppTest::SetUp();
        if (HasFatalFailure())
            return;
        // The capture spans the whole restart, so any line the real assets print while loading
        // fails every test of the suite.
        StdoutCapture out;
        restart();
        EXPECT_EQ(out.text(), "") << "the real assets load silently";
    }

    // Step before render in each iteration, as the program's frame does, so each render draws the
    // state its step left; dt is the same for every frame.
    void frames(int count, float dt)
    {
        for (int i = 0; i < count; ++i) {
            step(dt);
            app->render();
        }
    }
};

} // namespace

TEST_F(SceneTest, DrivingLeavesTracksUnderThePathInTheCurrentChunkOnly)
{
    carInput = glm::vec2(0.0f, 1.0f);
    frames(20, 0.1f);
    glm::vec3 end = car.transform.getLocalPosition();
    ASSERT_GT(end.z, 3.0f) << "W drives the car along +z";
    // Twenty frames at 0.1 s must still end inside chunk 4, or the track checks below would look
    // at the wrong map.
    ASSERT_EQ(terrainScene().terrain.GetCurrentChunkIndex(), 4);

    TraceMap& map = terrainScene().traceMaps[4];
    std::vector<float> uploaded = readTexture(map.GetTexture(), map.GetResolution());
    // Maps a world point on the ground to its pixel in chunk 4's map and reads it from the copy
    // read back from the GPU, not from the CPU buffer.
    auto at = [&](float x, float z) { return uploaded[traceIndex(tracePixel(4, glm::vec3(x, 0.0f, z)))]; };
    // Samples every half unit from the start to where the car stopped; a gap anywhere along the
    // path fails.
    for (float z = 0.0f; z < end.z; z += 0.5f)
        EXPECT_GT(at(0.0f, z), 0.5f) << "no track under the path at z = " << z;
    EXPECT_EQ(at(0.0f, end.z + 3.0f), 0.0f) << "track ahead of the car";
    EXPECT_EQ(at(4.0f, 1.0f), 0.0f) << "track beside the brush's reach";
    EXPECT_EQ(at(0.0f, -3.0f), 0.0f) << "track behind the start";

    // The texture mirrors the buffer (Mesa keeps 8 bits of it).
    const float* buffer = map.GetData();
    // Checks every 997th pixel against the CPU buffer; the tolerance of one 8-bit step allows for
    // the texture's narrower storage.
    for (size_t i = 0; i < uploaded.size(); i += 997)
        ASSERT_NEAR(uploaded[i], buffer[i], 1.0f / 255.0f);

    // The car never left chunk 4, so each of the other eight maps must be all zero on the GPU.
    for (int i = 0; i < 9; ++i) {
        if (i == 4)
            continue;
        EXPECT_EQ(maxOf(readTexture(terrainScene().traceMaps[i].GetTexture(), traceMapResolution)), 0.0f)
            << "chunk " << i;
    }
}

TEST_F(SceneTest, StandingStillStampsOnceAndForAll)
{
    frames(1, 0.1f);
    const float* data = terrainScene().traceMaps[4].GetData();
    std::vector<float> first(data, data + traceMapResolution.x * traceMapResolution.y);
    EXPECT_GT(maxOf(first), 0.5f) << "the first frame stamps under the standing car";
    frames(3, 0.1f);
    // data points into chunk 4's live buffer, so the comparison sees what the three later frames
    // left there: standing still adds nothing after the first stamp.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), data));
}

TEST_F(SceneTest, PassingHalfAChunkMovesTheFarColumnAndChunksKeepTheirMaps)
{
    frames(1, 0.1f);  // a track at the origin, in chunk 4
    std::vector<unsigned int> heightMaps = terrainScene().heightMaps;
    std::vector<TerrainChunk> before = terrainScene().terrain.GetChunks();

    car.transform.setLocalPosition(glm::vec3(26.0f, 0.0f, 0.0f));
    // A zero time step, so the teleport alone, not any driving, moves the current chunk to 5.
    frames(1, 0.0f);

    EXPECT_EQ(terrainScene().terrain.GetCurrentChunkIndex(), 5);
    std::vector<TerrainChunk> after = terrainScene().terrain.GetChunks();
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(after[i].GetTransform(), before[i].GetTransform()) << "chunk " << i << " is the same chunk";
        // Column i % 3 maps 0 to 2, 1 to 0 and 2 to 1: for example chunk 3 ends at 2 ×
        // chunkSize.x, chunk 4 at 0 and chunk 5 at chunkSize.x, so only the far column has jumped
        // across.
        float expectedX = static_cast<float>(i % 3 == 0 ? 2 : i % 3 - 1) * terrainScene().chunkSize.x;
        EXPECT_NEAR(after[i].GetTransform()->getLocalPosition().x, expectedX, 1e-3f) << "chunk " << i;
    }
    EXPECT_EQ(terrainScene().heightMaps, heightMaps);
    EXPECT_GT(maxOf(readTexture(terrainScene().traceMaps[4].GetTexture(), traceMapResolution)), 0.5f)
        << "chunk 4 keeps its track";
    // Pixel column 5 of the middle row lies near chunk 5's left edge, where x = 26 falls.
    EXPECT_GT(terrainScene().traceMaps[5].GetData()[traceIndex({5, traceMapResolution.y / 2})], 0.5f)
        << "the car at x = 26 stamps the left edge of chunk 5";

    // The snow emitter hangs over the new current chunk.
    glm::vec3 emitter = app->scene->snowScene.particleSystem.position;
    EXPECT_NEAR(emitter.x, terrainScene().chunkSize.x, 1e-3f);
    EXPECT_NEAR(emitter.y, 10.0f, 1e-5f);
    EXPECT_NEAR(emitter.z, 0.0f, 1e-5f);
}

TEST_F(SceneTest, EveryPassRestoresTheStateItChanged)
{
    // Two frames, so the snow pass has live particles and really issues its draw.
    frames(2, 0.1f);  // a burst of snow is alive, so the snow pass really draws
    FrameView view{camera.getViewMatrix(), camera.getProjectionMatrix(), camera.getPosition()};
    // Each pass must leave culling and blending off, the depth test on with GL_LESS, and depth
    // writes on.
    auto expectDefaults = [](const char* after) {
        int depthFunc = 0;
        GLboolean depthMask = GL_FALSE;
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE) << after;
        EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE) << after;
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE) << after;
        EXPECT_EQ(depthFunc, GL_LESS) << after;
        EXPECT_EQ(depthMask, GL_TRUE) << after;
    };
    Scene& scene = *app->scene;
    scene.terrainScene.draw(app->programs->planeProgram, view);
    expectDefaults("terrain pass");
    scene.carScene.draw(app->programs->basicProgram, view, car.transform, scene.terrainScene.lighting());
    expectDefaults("car pass");
    scene.skyboxScene.draw(app->programs->skyboxProgram, view);
    expectDefaults("sky box pass");
    scene.snowScene.draw(app->programs->particleProgram, view);
    expectDefaults("snow pass");
    // Even with blending left off, the blend function must remain source alpha over one minus
    // source alpha.
    int src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(SceneTest, SettingsChangedBetweenFramesReachTheNextPasses)
{
    frames(1, 0.1f);
    terrainScene().terrainMaterial.heightWeight = 7.5f;
    app->scene->carScene.carMaterial.shininess = 64.0f;
    lightColor = glm::vec3(0.25f, 0.5f, 0.75f);
    // A pitch of 90 degrees turns the forward vector straight down, so its y must come out as -1.
    light.setLocalRotation(glm::vec3(90.0f, 0.0f, 0.0f));
    frames(1, 0.1f);

    auto uniform = [](const Shader& program, const char* name) {
        float values[3] = {};
        glGetUniformfv(program.ID, glGetUniformLocation(program.ID, name), values);
        return glm::vec3(values[0], values[1], values[2]);
    };
    const Programs& programs = *app->programs;
    EXPECT_FLOAT_EQ(uniform(programs.planeProgram, "material.heightWeight").x, 7.5f);
    EXPECT_FLOAT_EQ(uniform(programs.basicProgram, "material.shininess").x, 64.0f);
    EXPECT_EQ(uniform(programs.planeProgram, "light.color"), lightColor);
    EXPECT_EQ(uniform(programs.basicProgram, "light.color"), lightColor);
    glm::vec3 direction = uniform(programs.basicProgram, "light.direction");
    EXPECT_NEAR(direction.y, -1.0f, 1e-5f) << "the sun turned straight down";
}

TEST_F(SceneTest, TheGuiRunsOnlyWhileTheSettingsAreShown)
{
    int framesBefore = ImGui::GetFrameCount();
    frames(2, 0.1f);
    // While the window is hidden no GUI frame is started, so the library's frame count stays where
    // it was.
    EXPECT_EQ(ImGui::GetFrameCount(), framesBefore) << "no GUI frame while hidden";
    showSettings = true;
    frames(2, 0.1f);
    EXPECT_EQ(ImGui::GetFrameCount(), framesBefore + 2);
    ImGuiWindow* settings = ImGui::FindWindowByName("Kelvarin - Settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->Size.x, 500.0f);
    EXPECT_EQ(settings->Size.y, 500.0f);
    // The sun's angles are written back through a copy every shown frame.
    EXPECT_NEAR(light.getLocalRotation().x, 30.0f, 1e-5f);
}

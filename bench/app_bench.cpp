// Benchmarks of the whole program in a hidden 1400 × 800 window: start-up, the update phase and the
// passes of a frame timed apart, and the nine trace-map uploads alone.
#include "BenchGl.h"

#include "app/Application.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <system_error>

namespace {

// The program opens "../assets/...": any folder of the source tree sits beside assets/.
bool enterSourceTree()
{
    std::error_code error;
    std::filesystem::current_path(std::filesystem::path(KELVARIN_ASSETS_DIR).parent_path() / "bench", error);
    return !error;
}

GLFWwindow* sceneWindow(benchmark::State& state)
{
    GLFWwindow* window = benchGlWindow(1400, 800);
    if (window == nullptr) {
        state.SkipWithError("no OpenGL context (is DISPLAY set?)");
        return nullptr;
    }
    if (!enterSourceTree()) {
        state.SkipWithError("cannot enter the source tree");
        return nullptr;
    }
    return window;
}

// A car driving in a wide circle at a steady 60 frames per second.
void driveInCircles()
{
    carInput = glm::vec2(0.3f, 1.0f);
    deltaTime = 1.0f / 60.0f;
}

} // namespace

// Steps 5 to 13 of the start-up and the whole shutdown: GUI, programs, meshes, maps and models.
static void BM_StartUpAndShutdown(benchmark::State& state)
{
    GLFWwindow* window = sceneWindow(state);
    if (window == nullptr)
        return;
    for (auto _ : state) {
        Application app(window);
        glFinish();
    }
}
BENCHMARK(BM_StartUpAndShutdown)->Unit(benchmark::kMillisecond)->Iterations(3);

// The update phase: the car, the camera, the ring, the stamp, the snowfall and its sort.
static void BM_FrameUpdate(benchmark::State& state)
{
    GLFWwindow* window = sceneWindow(state);
    if (window == nullptr)
        return;
    Application app(window);
    driveInCircles();
    for (auto _ : state)
        app.update();
}
BENCHMARK(BM_FrameUpdate)->Unit(benchmark::kMicrosecond)->MinTime(5.0);

// The four passes, finished, so the driver's work is inside the time.
static void BM_FramePasses(benchmark::State& state)
{
    GLFWwindow* window = sceneWindow(state);
    if (window == nullptr)
        return;
    Application app(window);
    driveInCircles();
    app.update();
    for (auto _ : state) {
        app.render();
        glFinish();
    }
}
BENCHMARK(BM_FramePasses)->Unit(benchmark::kMillisecond)->Iterations(30);

// What every frame pays to mirror the nine trace maps into their textures.
static void BM_TraceMapUploads(benchmark::State& state)
{
    GLFWwindow* window = sceneWindow(state);
    if (window == nullptr)
        return;
    Application app(window);
    std::vector<TraceMap>& maps = app.scene->terrainScene.traceMaps;
    for (auto _ : state) {
        for (TraceMap& map : maps) {
            glBindTexture(GL_TEXTURE_2D, map.GetTexture());
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, map.GetResolution().x, map.GetResolution().y, GL_RED, GL_FLOAT,
                            map.GetData());
        }
        glFinish();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(maps.size()) * 1024 * 1024 * 4);
}
BENCHMARK(BM_TraceMapUploads)->Unit(benchmark::kMillisecond)->Iterations(20);

// Benchmarks of the whole program in a hidden window of the program's size: start-up, a frame of a drive with
// every saving against the same frame the long way, the update phase, the passes, and the trace-map
// uploads. llvmpipe's thread count is fixed when the context is made, so the frame ratio is read
// once per count: LP_NUM_THREADS=2 and LP_NUM_THREADS=4 in front of the benchmark.
#include "BenchGl.h"

#include "app/Application.h"
#include "app/StartupPhases.h"
#include "app/Window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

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
    GLFWwindow* window = benchGlWindow(static_cast<int>(windowWidth), static_cast<int>(windowHeight));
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

// A car driving in a wide circle at a steady 60 frames per second, seen from the default orbit,
// stepped for ten seconds first: the snow has passed a flake's whole life (and fills the snow pass)
// and the car is under way.
void driveInCircles(Application& app)
{
    carInput = glm::vec2(0.3f, 1.0f);
    deltaTime = 1.0f / 60.0f;
    for (int frame = 0; frame < 600; ++frame)
        app.update();
}

double milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Every saving of the frame on or off at once: the culling of the terrain's patches, the uploads
// of only what stamps changed, and the sort of only the living particles.
void setSavings(Application& app, bool on)
{
    app.scene->terrainScene.savings = {on, on};
    app.scene->snowScene.particleSystem.sortLivingOnly = on;
}

} // namespace

// The program's start-up from a window of its own, as main makes it, to its first frame finished,
// and its shutdown, split by kind of work: the counters give each kind's milliseconds, in the order
// they first come, as the mean over the iterations (--benchmark_counters_tabular=true lines them
// up). Each iteration gets a new context, in which the driver builds its shaders and its blit
// programs anew, as in a new process; the loading of the driver itself is paid once, before.
static void BM_StartUpAndShutdown(benchmark::State& state)
{
    if (sceneWindow(state) == nullptr)
        return;
    using Clock = std::chrono::steady_clock;
    const std::pair<const char*, StartupPhase> setUpPhases[] = {
        {"02_gui", StartupPhase::Gui},
        {"03_shaders", StartupPhase::Shaders},
        {"04_plane_and_patches", StartupPhase::PlaneAndPatches},
        {"05_images", StartupPhase::Images},
        {"06_height_maps", StartupPhase::HeightMaps},
        {"07_trace_maps", StartupPhase::TraceMaps},
        {"08_models", StartupPhase::Models},
        {"09_particles", StartupPhase::Particles},
    };
    std::map<std::string, double> totals;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        GLFWwindow* window = benchOwnWindow(state, static_cast<int>(windowWidth), static_cast<int>(windowHeight));
        if (window == nullptr)
            break;
        const Clock::time_point contextMade = Clock::now();
        std::optional<Application> app(std::in_place, window);
        const Clock::time_point setUp = Clock::now();
        app->frame();
        glFinish();
        const Clock::time_point firstFrame = Clock::now();
        const StartupPhases phases = app->startupPhases;
        app.reset();
        glfwDestroyWindow(window);
        const Clock::time_point end = Clock::now();

        double charged = 0.0;
        for (const auto& [name, phase] : setUpPhases) {
            totals[name] += phases.GetSeconds(phase) * 1e3;
            charged += phases.GetSeconds(phase) * 1e3;
        }
        totals["01_window_and_context"] += milliseconds(contextMade - start);
        totals["10_rest_of_set_up"] += milliseconds(setUp - contextMade) - charged;
        totals["11_first_frame"] += milliseconds(firstFrame - setUp);
        totals["12_shutdown"] += milliseconds(end - firstFrame);
        totals["start_to_first_frame"] += milliseconds(firstFrame - start);
    }
    benchGlWindow();  // current again for the benchmarks that follow
    for (const auto& [name, total] : totals)
        state.counters[name] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartUpAndShutdown)->Unit(benchmark::kMillisecond)->Iterations(5);

// A whole frame of the drive, update phase, passes and the driver's finish, with every saving on
// and the long way, the two in turn from the same drive: the counters give each frame's time and
// their ratio.
static void BM_FrameDuringDrive(benchmark::State& state)
{
    GLFWwindow* window = sceneWindow(state);
    if (window == nullptr)
        return;
    Application app(window);
    driveInCircles(app);
    app.render();  // the uploads of the warm-up's stamps
    glFinish();

    double savedTotal = 0.0;
    double longTotal = 0.0;
    for (auto _ : state) {
        for (bool on : {false, true}) {
            setSavings(app, on);
            const auto start = std::chrono::steady_clock::now();
            app.update();
            app.render();
            glFinish();
            (on ? savedTotal : longTotal) += milliseconds(std::chrono::steady_clock::now() - start);
        }
    }
    setSavings(app, true);

    const double frames = static_cast<double>(state.iterations());
    state.counters["saved_ms"] = savedTotal / frames;
    state.counters["long_way_ms"] = longTotal / frames;
    state.counters["saved_per_long_way"] = savedTotal / longTotal;
    state.counters["alive_flakes"] = static_cast<double>(app.scene->snowScene.particleSystem.positions.size());
}
BENCHMARK(BM_FrameDuringDrive)->Unit(benchmark::kMillisecond)->Iterations(10);

// The update phase: the car, the camera, the ring, the track's stamps, the snowfall and its sort.
// Argument: frames a second, each frame that long, the car under way in circles at a steady 12
// units a second: at 3 a frame's track is 4 units long, at 60 a fifth of a unit.
static void BM_FrameUpdate(benchmark::State& state)
{
    GLFWwindow* window = sceneWindow(state);
    if (window == nullptr)
        return;
    Application app(window);
    driveInCircles(app);
    car.speed = 12.0f;
    carInput.y = car.drag / car.acceleration;  // the throttle that holds the speed
    deltaTime = 1.0f / static_cast<float>(state.range(0));
    for (auto _ : state)
        app.update();
    state.counters["speed"] = car.speed;
}
BENCHMARK(BM_FrameUpdate)->Arg(3)->Arg(60)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// The four passes with every saving, finished, so the driver's work is inside the time.
static void BM_FramePasses(benchmark::State& state)
{
    GLFWwindow* window = sceneWindow(state);
    if (window == nullptr)
        return;
    Application app(window);
    driveInCircles(app);
    for (auto _ : state) {
        app.render();
        glFinish();
    }
}
BENCHMARK(BM_FramePasses)->Unit(benchmark::kMillisecond)->Iterations(30);

// What each frame pays to bring the nine trace-map textures up to date after the frame's stamp, as
// the terrain pass does it: argument 1 only the stamped rectangle, 0 every map whole.
static void BM_TraceMapUploads(benchmark::State& state)
{
    GLFWwindow* window = sceneWindow(state);
    if (window == nullptr)
        return;
    Application app(window);
    driveInCircles(app);
    TerrainScene& terrain = app.scene->terrainScene;
    terrain.savings.uploadChangesOnly = state.range(0) != 0;
    for (size_t i = 0; i < terrain.traceMaps.size(); ++i)
        terrain.uploadTraceMap(i);
    glFinish();
    for (auto _ : state) {
        state.PauseTiming();
        app.update();  // the car moves on and stamps
        state.ResumeTiming();
        for (size_t i = 0; i < terrain.traceMaps.size(); ++i)
            terrain.uploadTraceMap(i);
        glFinish();
    }
}
BENCHMARK(BM_TraceMapUploads)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(30);

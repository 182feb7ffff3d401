// Benchmarks of the rendering core: the terrain's 512 x 512 grid plane, generated and uploaded.
#include "BenchGl.h"

#include "render/PlaneMesh.h"

#include <benchmark/benchmark.h>

// Generation, the upload of 263,169 vertices and 1,572,864 indices, and the release of both; the
// finish makes the driver's copy part of the time.
static void BM_GeneratePlane512(benchmark::State& state)
{
    if (benchGlWindow() == nullptr) {
        state.SkipWithError("no OpenGL context (is DISPLAY set?)");
        return;
    }
    for (auto _ : state) {
        Mesh plane = generatePlane(512, 512, 0.1f);
        glFinish();
        benchmark::DoNotOptimize(plane.VAO);
    }
    state.SetItemsProcessed(state.iterations() * 513 * 513);
}
BENCHMARK(BM_GeneratePlane512)->Unit(benchmark::kMillisecond);

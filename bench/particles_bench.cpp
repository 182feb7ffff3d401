// The snow's per-frame cost: Update on the full pool in steady snowfall, beside a bare sort of the
// whole pool, which Update once ran as its last step and now runs over the living alone.
#include "particles/ParticleSystem.h"

#include "BenchGl.h"
#include "app/TerrainScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

const float kFrame = 1.0f / 60.0f;
const glm::vec3 kCamera(0.0f, 3.0f, 12.0f);

// Ten seconds of snowfall at 60 frames a second: past one flake life, so bursts and expiries balance.
std::unique_ptr<ParticleSystem> steadySnowfall()
{
    auto system = std::make_unique<ParticleSystem>();
    system->SetPosition(glm::vec3(0.0f, 10.0f, 0.0f));
    system->SetArea(static_cast<float>(chunkColumns) * terrainChunkSize.x);
    for (int frame = 0; frame < 600; ++frame)
        system->Update(kFrame, kCamera);
    return system;
}

void BM_UpdateSteadySnowfall(benchmark::State& state)
{
    if (benchGlWindow() == nullptr) {
        state.SkipWithError("no OpenGL 4.1 core context (is DISPLAY set?)");
        return;
    }
    std::unique_ptr<ParticleSystem> system = steadySnowfall();
    for (auto _ : state) {
        system->Update(kFrame, kCamera);
        benchmark::DoNotOptimize(system->particles.data());
    }
    state.counters["alive"] = static_cast<double>(system->positions.size());
    system->freeBuffers();
}
BENCHMARK(BM_UpdateSteadySnowfall)->Unit(benchmark::kMillisecond);

// SortParticles, the sort of the whole pool, on the pool as the next Update's sort meets it: the last
// sorted order with one more frame of the system's own ageing applied in place (without that frame's
// burst), so the sort sees a nearly sorted pool.
void BM_SortSteadyPool(benchmark::State& state)
{
    if (benchGlWindow() == nullptr) {
        state.SkipWithError("no OpenGL 4.1 core context (is DISPLAY set?)");
        return;
    }
    std::unique_ptr<ParticleSystem> system = steadySnowfall();
    std::vector<Particle> input = system->particles;
    for (Particle& p : input)
        if (p.life > 0.0f)
            system->AgeParticle(p, kFrame, kCamera);

    for (auto _ : state) {
        state.PauseTiming();
        std::copy(input.begin(), input.end(), system->particles.begin());
        state.ResumeTiming();
        system->SortParticles();
        benchmark::DoNotOptimize(system->particles.data());
    }
    state.counters["alive"] = static_cast<double>(
        std::count_if(input.begin(), input.end(), [](const Particle& p) { return p.cameraDistance >= 0.0f; }));
    system->freeBuffers();
}
BENCHMARK(BM_SortSteadyPool)->Unit(benchmark::kMillisecond);

// Each iteration one Update, and a bare std::sort of a copy of the whole pool as that Update met it
// (the last order, nearly sorted already, the sort's easiest case); the counter is their ratio.
void BM_UpdateAgainstBareSort(benchmark::State& state)
{
    if (benchGlWindow() == nullptr) {
        state.SkipWithError("no OpenGL 4.1 core context (is DISPLAY set?)");
        return;
    }
    std::unique_ptr<ParticleSystem> system = steadySnowfall();
    std::vector<Particle> pool(system->particles.size());
    double updateTotal = 0.0;
    double sortTotal = 0.0;
    for (auto _ : state) {
        std::copy(system->particles.begin(), system->particles.end(), pool.begin());
        auto start = std::chrono::steady_clock::now();
        system->Update(kFrame, kCamera);
        auto updated = std::chrono::steady_clock::now();
        std::sort(pool.begin(), pool.end());
        auto sorted = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(pool.data());
        updateTotal += std::chrono::duration<double, std::milli>(updated - start).count();
        sortTotal += std::chrono::duration<double, std::milli>(sorted - updated).count();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["update_ms"] = updateTotal / iterations;
    state.counters["bare_sort_ms"] = sortTotal / iterations;
    state.counters["update_per_bare_sort"] = updateTotal / sortTotal;
    state.counters["alive"] = static_cast<double>(system->positions.size());
    system->freeBuffers();
}
BENCHMARK(BM_UpdateAgainstBareSort)->Unit(benchmark::kMillisecond);

} // namespace

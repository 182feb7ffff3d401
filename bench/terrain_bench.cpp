// Benchmarks of the snow terrain: noise sampling, height map generation, one brush stamp, a frame's
// stamps along the car's way with their uploads, and one ring update.
#include "BenchGl.h"
#include "app/FrameClock.h"
#include "app/TerrainScene.h"

#include "terrain/Heightmap.h"
#include "terrain/PerlinNoise.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainPatches.h"
#include "terrain/TraceMap.h"
#include "terrain/TrackSweep.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <vector>

static void BM_Noise2D01(benchmark::State& state)
{
    PerlinNoise noise(0);
    const double step = 8.0 / 512.0;
    for (auto _ : state) {
        double sum = 0.0;
        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < 64; ++c)
                sum += noise.noise2D01(r * step, c * step);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 64 * 64);
}
BENCHMARK(BM_Noise2D01);

// The pixels alone, with the terrain set-up's arguments.
static void BM_HeightmapPixels(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<unsigned char> pixels = heightmapPixels(8.0f, 0, 0, 512);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * 512 * 512);
}
BENCHMARK(BM_HeightmapPixels)->Unit(benchmark::kMillisecond);

// The whole call: pixels, upload and mipmaps.
static void BM_GenerateHeightmap(benchmark::State& state)
{
    if (benchGlWindow() == nullptr) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        unsigned int texture = generateHeightmap(8.0f, 0, 0, 512);
        glFinish();
        state.PauseTiming();
        glDeleteTextures(1, &texture);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GenerateHeightmap)->Unit(benchmark::kMillisecond);

// A 256 × 256 brush image of values from 0 to 1.
static std::vector<float> brushImage()
{
    std::vector<float> image(256 * 256);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<float>(i % 251) / 250.0f;
    return image;
}

// The program's stamp: a 1024 × 1024 map over a chunk of 51.2 units, a 5-unit brush of 256 × 256 pixels.
static void BM_Stamp(benchmark::State& state)
{
    if (benchGlWindow() == nullptr) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    std::vector<float> image = brushImage();
    TraceBrush brush(glm::vec2(5.0f, 5.0f), glm::ivec2(256, 256), image.data());
    TraceMap map(traceMapResolution);
    ChunkBounds bounds(glm::vec3(0.0f), terrainChunkSize);
    float x = -20.0f;
    for (auto _ : state) {
        map.Stamp(bounds, brush, glm::vec3(x, 0.0f, 3.0f));
        x = x > 20.0f ? -20.0f : x + 0.05f;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 100 * 100);
}
BENCHMARK(BM_Stamp)->Unit(benchmark::kMicrosecond);

// A frame's track as the program presses it, then the changed rectangles of the nine maps uploaded
// as the terrain pass does, finished. Argument: the frame's way in hundredths of a unit, the car
// going to and fro across the middle chunk: 20 is 12 units a second at 60 frames a second, 400 the
// same speed at 3 frames a second, 1200 the top speed at 3.
static void BM_TrackSweepStampsAndUploads(benchmark::State& state)
{
    if (benchGlWindow() == nullptr) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    std::vector<float> image = brushImage();
    TraceBrush brush(glm::vec2(5.0f, 5.0f), glm::ivec2(256, 256), image.data());
    Terrain terrain(chunkColumns, chunkRows, nullptr, terrainChunkSize);
    std::vector<TraceMap> maps;
    for (int i = 0; i < 9; ++i)
        maps.emplace_back(traceMapResolution);
    const std::vector<TerrainChunk> chunks = terrain.GetChunks();
    const float way = static_cast<float>(state.range(0)) / 100.0f;
    glm::vec3 from(-20.0f, 0.0f, 3.0f);
    float direction = 1.0f;
    int stamps = 0;
    for (auto _ : state) {
        if (std::abs(from.x + direction * way) > 20.0f)
            direction = -direction;
        const glm::vec3 to = from + glm::vec3(direction * way, 0.0f, 0.0f);
        const TrackSweep sweep(from, to, terrainChunkSize.x);
        sweep.Stamp(chunks, maps, brush);
        stamps = sweep.GetCount();
        from = to;
        for (TraceMap& map : maps) {
            glBindTexture(GL_TEXTURE_2D, map.GetTexture());
            map.UploadChanged();
        }
        glFinish();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    state.counters["stamps"] = stamps;
}
BENCHMARK(BM_TrackSweepStampsAndUploads)->Arg(20)->Arg(400)->Arg(1200)->Unit(benchmark::kMicrosecond);

// Argument 0: the car stays inside the centre chunk; 1: every call crosses into the next chunk.
static void BM_TerrainUpdate(benchmark::State& state)
{
    Terrain terrain(chunkColumns, chunkRows, nullptr, terrainChunkSize);
    const bool crossing = state.range(0) != 0;
    Transform car(glm::vec3(10.0f, 0.0f, -5.0f), glm::vec3(0.0f), glm::vec3(1.0f));
    for (auto _ : state) {
        if (crossing) {
            glm::vec3 center = terrain.GetCurrentChunk().GetTransform()->getLocalPosition();
            car.setLocalPosition(center + glm::vec3(30.0f, 0.0f, 30.0f));
        }
        terrain.Update(car);
        benchmark::DoNotOptimize(terrain.GetCurrentChunkIndex());
    }
}
BENCHMARK(BM_TerrainUpdate)->Arg(0)->Arg(1);

// The terrain pass's culling of one chunk into index ranges, for the chunk under the default orbit
// view (about a tenth of it seen) and for one wholly behind the camera.
static void BM_CollectVisiblePatches(benchmark::State& state)
{
    TerrainPatches patches(planeCellsX, planeCellsZ, planeCellSize, terrainPatchCells);
    IndexRanges ranges = patches.MakeRanges();
    const glm::mat4 projection = glm::perspective(glm::radians(45.0f), static_cast<float>(windowWidth) / static_cast<float>(windowHeight), 0.1f, 50.0f);
    const glm::mat4 view = glm::lookAt(glm::vec3(0.0f, 4.9f, 5.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec3 chunk = state.range(0) == 0 ? glm::vec3(0.0f) : glm::vec3(0.0f, 0.0f, terrainChunkSize.y);
    const glm::dmat4 clip = glm::dmat4(projection) * glm::dmat4(view) * glm::dmat4(glm::translate(glm::mat4(1.0f), chunk));
    for (auto _ : state) {
        patches.CollectVisible(clip, snowDisplacementBounds(2.0f), ranges);
        benchmark::DoNotOptimize(ranges.counts.data());
    }
    state.counters["ranges"] = static_cast<double>(ranges.GetSize());
}
BENCHMARK(BM_CollectVisiblePatches)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

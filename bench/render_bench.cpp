// Benchmarks of the rendering core: the terrain's 512 x 512 grid plane, generated and uploaded; the
// checked read and the decode of the scene's image files; and the driver's mip-level programs, one
// for each internal format.
#include "BenchGl.h"

#include "app/SceneImages.h"
#include "render/ImageFile.h"
#include "render/PlaneMesh.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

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

namespace {

struct SceneImage {
    const char* file;  // below the textures folder
    ImageRequest request;
};

// The scene's images as its loaders ask for them; the sky's six faces are alike, so one stands for all.
const SceneImage sceneImages[] = {
    {"T_Snow_01_N.png", textureRequest},
    {"T_Brush_02_DP.png", {SceneImages::brushChannels, ImageSamples::Floats}},
    {"T_Car_D.png", textureRequest},
    {"T_SnowParticle_01_D.png", textureRequest},
    {"skyboxes/Snow/posx.jpg", cubemapFaceRequest},
};

std::string texturePath(const SceneImage& image) { return std::string(KELVARIN_ASSETS_DIR) + "/textures/" + image.file; }

} // namespace

// The checked read of one of the scene's image files: the file, then what its header declares and
// what its rows inflate to. Memory that the first read of a run touches costs more than this.
static void BM_ReadAndCheckImage(benchmark::State& state)
{
    const SceneImage& image = sceneImages[state.range(0)];
    state.SetLabel(image.file);
    for (auto _ : state) {
        ImageFile file = readImageFile(texturePath(image));
        benchmark::DoNotOptimize(file.header);
    }
}
BENCHMARK(BM_ReadAndCheckImage)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// stb_image's decode of the checked bytes for the loader's request.
static void BM_DecodeImage(benchmark::State& state)
{
    const SceneImage& image = sceneImages[state.range(0)];
    state.SetLabel(image.file);
    const ImageFile file = readImageFile(texturePath(image));
    if (!imageDecodable(file, image.request, 0)) {
        state.SkipWithError("the image cannot be decoded");
        return;
    }
    for (auto _ : state) {
        int width = 0, height = 0, channels = 0;
        void* pixels = image.request.samples == ImageSamples::Floats
                           ? static_cast<void*>(decodeFloatImage(file, image.request.channels, &width, &height, &channels))
                           : static_cast<void*>(decodeImage(file, image.request.channels, &width, &height, &channels));
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
}
BENCHMARK(BM_DecodeImage)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// glGenerateMipmap, finished, in a context of its own, for textures in the order given: llvmpipe
// compiles the program that makes the levels once for each internal format, when the first texture
// of that format needs it, and keeps no copy of it on disk. The counters give each texture's
// milliseconds: the first of a format pays the compile, a later one of that format does not.
static void BM_MipLevelsByFormat(benchmark::State& state)
{
    if (benchGlWindow() == nullptr) {
        state.SkipWithError("no OpenGL context (is DISPLAY set?)");
        return;
    }
    struct Texture {
        const char* name;
        GLenum format;
        int channels;
        int side;
    };
    const Texture textures[] = {
        {"1_red_512", GL_RED, 1, 512},     {"2_red_1024", GL_RED, 1, 1024}, {"3_rgba_1024", GL_RGBA, 4, 1024},
        {"4_rgba_512", GL_RGBA, 4, 512},   {"5_rgba_64", GL_RGBA, 4, 64},   {"6_rgb_512", GL_RGB, 3, 512},
    };
    std::vector<double> totals(std::size(textures), 0.0);
    for (auto _ : state) {
        GLFWwindow* window = benchOwnWindow(state, 64, 64);
        if (window == nullptr)
            break;
        for (size_t i = 0; i < std::size(textures); ++i) {
            const Texture& t = textures[i];
            const std::vector<unsigned char> pixels(size_t(t.side) * size_t(t.side) * size_t(t.channels), 128);
            unsigned int texture = 0;
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            uploadImage(GL_TEXTURE_2D, t.format, t.side, t.side, pixels.data(), t.name);
            glFinish();
            const auto start = std::chrono::steady_clock::now();
            glGenerateMipmap(GL_TEXTURE_2D);
            glFinish();
            totals[i] += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        glfwDestroyWindow(window);
    }
    benchGlWindow();  // current again for the benchmarks that follow
    for (size_t i = 0; i < std::size(textures); ++i)
        state.counters[textures[i].name] = totals[i] / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MipLevelsByFormat)->Unit(benchmark::kMillisecond)->Iterations(3);

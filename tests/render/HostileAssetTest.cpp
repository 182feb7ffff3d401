// Every loader handed what it cannot safely read: a folder, a FIFO or an endless device in a file's
// place, a file beyond the cap for its kind, an image whose header declares a picture too large for
// memory or for the driver (counted as the decoder holds it: 16-bit samples, and an HDR picture's
// floats), one whose compressed rows inflate far beyond the picture its header declares, one on
// which the decoder would spin or read past its buffer, a sky box whose six faces are too large
// together, a model beyond the budget of faces, polygon corners or groups. Each must answer at once,
// within a small memory bound, with exactly the line and the object that a missing file gives. And a
// file swapped for a FIFO after its check is never opened again.
#include "render/AssetFile.h"
#include "render/Cubemap.h"
#include "render/FloatImage.h"
#include "render/Model.h"
#include "render/Shader.h"
#include "render/Texture.h"

#include "support/CraftedImages.h"
#include "support/GlContext.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"

#include <stb_image_write.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// ---------------------------------------------------------------------------------------------
// Crafted files

// An OBJ text of `count` faces of `corners` corners each over three vertices, and no texture
// coordinates (so a model that is read writes a warning a vertex).
std::string objFaces(int count, int corners)
{
    std::string polygon = "f";
    for (int i = 0; i < corners; ++i)
        polygon += " " + std::to_string(1 + i % 3);
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (int i = 0; i < count; ++i)
        text += polygon + "\n";
    return text;
}

// ---------------------------------------------------------------------------------------------
// The hostile cases

enum class Kind { Shader, Texture, SkyFace, Brush, Model };
enum class Hostile {
    Folder,
    Fifo,
    EndlessDevice,
    Oversize,
    Bomb,
    BeyondMemoryCap,
    SixteenBitBeyondMemoryCap,
    HdrBeyondMemoryCap,
    InflatesBeyondItsRows,
    HdrRunOfNoPixels,
    SixteenBitPnmConverted,
    BeyondDriverLimit,
    OverFaceBudget,
    OverPolygonBudget,
    OverGroupBudget
};

struct HostileCase {
    Kind kind;
    Hostile hostile;
};

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Shader: return "Shader";
    case Kind::Texture: return "Texture";
    case Kind::SkyFace: return "SkyFace";
    case Kind::Brush: return "Brush";
    case Kind::Model: return "Model";
    }
    return "";
}

const char* hostileName(Hostile hostile)
{
    switch (hostile) {
    case Hostile::Folder: return "Folder";
    case Hostile::Fifo: return "Fifo";
    case Hostile::EndlessDevice: return "EndlessDevice";
    case Hostile::Oversize: return "Oversize";
    case Hostile::Bomb: return "Bomb";
    case Hostile::BeyondMemoryCap: return "BeyondMemoryCap";
    case Hostile::SixteenBitBeyondMemoryCap: return "SixteenBitBeyondMemoryCap";
    case Hostile::HdrBeyondMemoryCap: return "HdrBeyondMemoryCap";
    case Hostile::InflatesBeyondItsRows: return "InflatesBeyondItsRows";
    case Hostile::HdrRunOfNoPixels: return "HdrRunOfNoPixels";
    case Hostile::SixteenBitPnmConverted: return "SixteenBitPnmConverted";
    case Hostile::BeyondDriverLimit: return "BeyondDriverLimit";
    case Hostile::OverFaceBudget: return "OverFaceBudget";
    case Hostile::OverPolygonBudget: return "OverPolygonBudget";
    case Hostile::OverGroupBudget: return "OverGroupBudget";
    }
    return "";
}

void PrintTo(const HostileCase& c, std::ostream* os) { *os << kindName(c.kind) << " " << hostileName(c.hostile); }

bool isImage(Kind kind) { return kind == Kind::Texture || kind == Kind::SkyFace || kind == Kind::Brush; }

// Pictures only for images; the driver's limit, and 8-bit decoding of a 16-bit file, only for what
// becomes a texture (the brush stays in memory, and as floats its 16-bit file costs no more); a
// 16-bit PNM only where its channels are converted; the budgets of faces, corners and groups only
// for models; FIFOs and devices only where the file system has them.
std::vector<HostileCase> hostileCases()
{
    std::vector<HostileCase> cases;
    for (Kind kind : {Kind::Shader, Kind::Texture, Kind::SkyFace, Kind::Brush, Kind::Model}) {
        cases.push_back({kind, Hostile::Folder});
#ifdef __linux__
        cases.push_back({kind, Hostile::Fifo});
        cases.push_back({kind, Hostile::EndlessDevice});
#endif
        cases.push_back({kind, Hostile::Oversize});
        if (isImage(kind))
            for (Hostile picture : {Hostile::Bomb, Hostile::BeyondMemoryCap, Hostile::HdrBeyondMemoryCap,
                                    Hostile::InflatesBeyondItsRows, Hostile::HdrRunOfNoPixels})
                cases.push_back({kind, picture});
        if (kind == Kind::SkyFace || kind == Kind::Brush)
            cases.push_back({kind, Hostile::SixteenBitPnmConverted});
        if (kind == Kind::Texture || kind == Kind::SkyFace) {
            cases.push_back({kind, Hostile::SixteenBitBeyondMemoryCap});
            cases.push_back({kind, Hostile::BeyondDriverLimit});
        }
        if (kind == Kind::Model)
            for (Hostile budget : {Hostile::OverFaceBudget, Hostile::OverPolygonBudget, Hostile::OverGroupBudget})
                cases.push_back({kind, budget});
    }
    return cases;
}

const char* kVertex = "#version 410 core\nlayout(location = 0) in vec3 aPosition;\n"
                      "void main() { gl_Position = vec4(aPosition, 1.0); }\n";
const char* kFragment = "#version 410 core\nout vec4 FragColor;\nvoid main() { FragColor = vec4(1.0); }\n";
const char* kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
const char* kFaceFiles[6] = {"posx.jpg", "negx.jpg", "posy.jpg", "negy.jpg", "posz.jpg", "negz.jpg"};
const GLenum kFaceTargets[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                                GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                                GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};

std::vector<unsigned char> smallPng()
{
    std::vector<unsigned char> pixels(4 * 4 * 4, 200);
    std::vector<unsigned char> png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<unsigned char>*>(context);
            out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
        },
        &png, 4, 4, 4, pixels.data(), 16);
    return png;
}

GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// What a loader left behind, in words, so that a hostile file and a missing one can be compared.
struct Outcome {
    std::string output;
    std::string object;
};

// The file each kind reads: the fragment source (after a good vertex source), a texture, the first
// face of a sky box folder whose other faces are fine, the brush, a model.
std::string hostilePath(const TempDir& dir, Kind kind, const std::string& folder)
{
    switch (kind) {
    case Kind::Shader: return dir.path(folder + "/shader.frag");
    case Kind::Texture: return dir.path(folder + "/texture.png");
    case Kind::SkyFace: return dir.path(folder + "/posx.jpg");
    case Kind::Brush: return dir.path(folder + "/brush.png");
    case Kind::Model: return dir.path(folder + "/model.obj");
    }
    return "";
}

Outcome runLoader(const TempDir& dir, Kind kind, const std::string& folder)
{
    const std::string path = hostilePath(dir, kind, folder);
    StdoutCapture out;
    Outcome outcome;
    switch (kind) {
    case Kind::Shader: {
        std::string vertex = dir.path("good.vert");
        Shader shader(vertex.c_str(), path.c_str());
        GLint linked = -1;
        glGetProgramiv(shader.ID, GL_LINK_STATUS, &linked);
        outcome.object = "program " + std::string(shader.ID != 0 ? "made" : "none") + ", linked " +
                         std::to_string(linked);
        shader.destroy();
        break;
    }
    case Kind::Texture: {
        unsigned int texture = loadTexture(path.c_str());
        glBindTexture(GL_TEXTURE_2D, texture);
        GLint width = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glBindTexture(GL_TEXTURE_2D, 0);
        outcome.object = "texture " + std::string(texture != 0 ? "made" : "none") + ", width " + std::to_string(width);
        glDeleteTextures(1, &texture);
        break;
    }
    case Kind::SkyFace: {
        unsigned int texture = loadCubemap(dir.path(folder) + "/");
        glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
        outcome.object = "cube map " + std::string(texture != 0 ? "made" : "none") + ", face widths";
        for (GLenum target : kFaceTargets) {
            GLint width = -1;
            glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &width);
            outcome.object += " " + std::to_string(width);
        }
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        glDeleteTextures(1, &texture);
        break;
    }
    case Kind::Brush: {
        FloatImage image = loadFloatImage(path.c_str(), 1);
        outcome.object = "pixels " + std::string(image.data != nullptr ? "some" : "none") + ", " +
                         std::to_string(image.width) + " x " + std::to_string(image.height) + " x " +
                         std::to_string(image.channels);
        stbi_image_free(image.data);
        break;
    }
    case Kind::Model: {
        Model model(path);
        outcome.object = "meshes " + std::to_string(model.meshes.size());
        break;
    }
    }
    outcome.output = out.text();
    return outcome;
}

// ---------------------------------------------------------------------------------------------
// Waiting on a loader that may hang or eat memory

#ifdef __linux__
std::uint64_t residentBytes()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long long pages = 0;
    unsigned long long resident = 0;
    if (statm != nullptr) {
        if (std::fscanf(statm, "%llu %llu", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

std::uint64_t peakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}
#else
std::uint64_t residentBytes() { return 0; }
std::uint64_t peakResidentBytes() { return 0; }
#endif

constexpr std::uint64_t kMemoryBound = std::uint64_t(64) << 20;
constexpr auto kHangTimeout = std::chrono::seconds(60);

// Runs the loader on a thread of its own, with the GL context handed over to it, and waits for its
// answer while watching the process's memory. A loader that hangs (a FIFO's open waits for a writer
// forever) or grows beyond the bound (an endless device, a decoded bomb) cannot be stopped from
// outside, so the test program ends with the reason rather than wait or run out of memory.
Outcome runGuarded(GLFWwindow* window, const std::function<Outcome()>& load, const std::string& name,
                   const std::string& scratch)
{
    const std::uint64_t residentBefore = residentBytes();
    const std::uint64_t peakBefore = peakResidentBytes();
    glfwMakeContextCurrent(nullptr);
    std::packaged_task<Outcome()> task([&] {
        glfwMakeContextCurrent(window);
        Outcome outcome = load();
        glfwMakeContextCurrent(nullptr);
        return outcome;
    });
    std::future<Outcome> answer = task.get_future();
    std::thread worker(std::move(task));

    const auto deadline = std::chrono::steady_clock::now() + kHangTimeout;
    while (answer.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const char* reason = nullptr;
        if (residentBytes() > residentBefore + kMemoryBound)
            reason = "grew beyond the memory bound";
        else if (std::chrono::steady_clock::now() > deadline)
            reason = "did not return (hangs)";
        if (reason != nullptr) {
            std::fprintf(stderr, "FAILED: the loader for %s %s\n", name.c_str(), reason);
            std::fflush(stderr);
            std::error_code ignored;
            std::filesystem::remove_all(scratch, ignored);
            std::_Exit(1);
        }
    }
    worker.join();
    glfwMakeContextCurrent(window);
    Outcome outcome = answer.get();
    EXPECT_LT(peakResidentBytes(), peakBefore + kMemoryBound) << "memory peaked while loading " << name;
    return outcome;
}

class HostileAssetTest : public GlTest, public ::testing::WithParamInterface<HostileCase> {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        std::filesystem::create_directories(dir.path("missing"));
        std::filesystem::create_directories(dir.path("hostile"));
        dir.write("good.vert", kVertex);
        // Good faces beside the first one, in both folders.
        std::vector<unsigned char> face(4 * 4 * 3, 90);
        for (int i = 1; i < 6; ++i)
            for (const char* folder : {"missing/", "hostile/"})
                stbi_write_jpg(dir.path(std::string(folder) + kFaceFiles[i]).c_str(), 4, 4, 3, face.data(), 90);
    }

    void TearDown() override
    {
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        glActiveTexture(GL_TEXTURE0);
        GlTest::TearDown();
    }

    // Puts the hostile thing where the loader of `kind` reads.
    void place(Kind kind, Hostile hostile)
    {
        const std::string path = hostilePath(dir, kind, "hostile");
        switch (hostile) {
        case Hostile::Folder:
            std::filesystem::create_directory(path);
            break;
        case Hostile::Fifo:
#ifdef __linux__
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
#endif
            break;
        case Hostile::EndlessDevice:
            std::filesystem::create_symlink("/dev/zero", path);
            break;
        case Hostile::Oversize: {
            // Good content, then a hole up to one byte beyond the cap: a loader that ignores the cap
            // reads the good part and succeeds.
            std::uintmax_t cap = kind == Kind::Shader  ? maxShaderFileBytes
                                 : kind == Kind::Model ? maxModelFileBytes
                                                       : maxImageFileBytes;
            if (kind == Kind::Shader)
                dir.write("hostile/shader.frag", kFragment);
            else if (kind == Kind::Model)
                dir.write("hostile/model.obj", kTriangle);
            else
                writeBytes(path, smallPng());
            std::filesystem::resize_file(path, cap + 1);
            break;
        }
        case Hostile::Bomb:
            // 26000 x 26000 grey: 676 MB of pixels in 655 KB, which stb_image itself would decode.
            writeBytes(path, blackPng(26000, 26000, 1));
            break;
        case Hostile::BeyondMemoryCap:
            // Within the driver's limit, but 576 MB as RGBA bytes and as many as one float a pixel.
            writeBytes(path, blackPng(12000, 12000, 4));
            break;
        case Hostile::SixteenBitBeyondMemoryCap: {
            // Grey at 16 bits: its inflated rows and its picture at two bytes a pixel (for a sky face,
            // converted to three channels at two bytes, then to three at one beside them), just over
            // the cap; half of it at one byte a channel.
            const std::uint64_t bytesPerPixel = kind == Kind::SkyFace ? 3 * 2 + 3 : 2 + 2;
            writeBytes(path, blackPng(sideJustOver(bytesPerPixel), sideJustOver(bytesPerPixel), 1, 16));
            break;
        }
        case Hostile::HdrBeyondMemoryCap: {
            // Radiance decodes into floats whatever is asked: three of them a pixel and the three
            // bytes they become (for the brush, one float), just over the cap; a fifth of it at one
            // byte a channel.
            const std::uint64_t bytesPerPixel = kind == Kind::Brush ? 4 : 3 * 4 + 3;
            const int side = static_cast<int>(sideJustOver(bytesPerPixel));
            writeBytes(path, hdrPicture(side, side));
            break;
        }
        case Hostile::InflatesBeyondItsRows: {
            // One pixel, whose compressed rows inflate to 600 MB.
            PngRecipe recipe;
            recipe.extraInflated = std::uint64_t(600) << 20;
            writeBytes(path, craftedPng(recipe));
            break;
        }
        case Hostile::HdrRunOfNoPixels:
            writeBytes(path, hdrWithEmptyRun(16, 16));
            break;
        case Hostile::SixteenBitPnmConverted:
            // Grey for a sky face (made three channels), colour for the brush (made one).
            writeBytes(path, pnmPicture(64, 64, kind == Kind::SkyFace ? 1 : 3, 16));
            break;
        case Hostile::BeyondDriverLimit: {
            // A single row one pixel wider than the driver takes: harmless to decode, refused by GL.
            int limit = integer(kind == Kind::SkyFace ? GL_MAX_CUBE_MAP_TEXTURE_SIZE : GL_MAX_TEXTURE_SIZE);
            std::vector<unsigned char> row(static_cast<size_t>(limit) + 1, 128);
            stbi_write_png(path.c_str(), limit + 1, 1, 1, row.data(), limit + 1);
            break;
        }
        case Hostile::OverFaceBudget: {
            // Polygons of as many corners as allowed, and enough of them that their triangles are one
            // over the budget.
            const int corners = static_cast<int>(maxModelPolygonCorners);
            const int count = static_cast<int>(maxModelFaces / (corners - 2) + 1);
            dir.write("hostile/model.obj", objFaces(count, corners));
            break;
        }
        case Hostile::OverPolygonBudget:
            dir.write("hostile/model.obj", objFaces(1, static_cast<int>(maxModelPolygonCorners) + 1));
            break;
        case Hostile::OverGroupBudget: {
            // A face in each of one object too many; every new object costs the importer a search
            // through all the others.
            std::string text = objFaces(0, 3);
            for (std::uint64_t i = 0; i <= maxModelGroups; ++i)
                text += "o part" + std::to_string(i) + "\nf 1 2 3\n";
            dir.write("hostile/model.obj", text);
            break;
        }
        }
    }

    // The smallest side of a square picture that holds just more than the cap at `bytesPerPixel`.
    static std::uint32_t sideJustOver(std::uint64_t bytesPerPixel)
    {
        std::uint32_t side = 1;
        while (std::uint64_t(side) * side * bytesPerPixel <= maxImageDecodeBytes)
            ++side;
        return side;
    }

    TempDir dir;
};

std::string caseName(const ::testing::TestParamInfo<HostileCase>& info)
{
    return std::string(kindName(info.param.kind)) + "_" + hostileName(info.param.hostile);
}

} // namespace

TEST_P(HostileAssetTest, AnswersAtOnceAsForAMissingFile)
{
    const HostileCase c = GetParam();
    const std::string name = caseName(::testing::TestParamInfo<HostileCase>(c, 0));
    Outcome missing = runLoader(dir, c.kind, "missing");
    ASSERT_NO_FATAL_FAILURE(place(c.kind, c.hostile));
    Outcome hostile = runGuarded(window, [&] { return runLoader(dir, c.kind, "hostile"); }, name, dir.path(""));

    EXPECT_EQ(hostile.object, missing.object);
    if (c.kind == Kind::Model) {
        // The importer words a missing file itself; a refused one gets the same line, with the reason.
        const std::string path = hostilePath(dir, c.kind, "hostile");
        EXPECT_EQ(hostile.output.rfind("ERROR::ASSIMP:: " + path + " is ", 0), 0u) << hostile.output;
        EXPECT_EQ(hostile.output.find('\n'), hostile.output.size() - 1) << "one line: " << hostile.output;
    } else {
        EXPECT_EQ(hostile.output, missing.output);
    }
    if (isImage(c.kind)) {
        EXPECT_EQ(hostile.output, "Failed to load texture!\n");
    }
}

// The bombs above are only a test if a decoder would really decode them: the crafted PNG is valid,
// whole and black, here at a size that is cheap to decode.
TEST(CraftedPngTest, DecodesWholeToBlackPixels)
{
    for (int channels : {1, 4}) {
        SCOPED_TRACE(channels);
        std::vector<unsigned char> png = blackPng(1000, 700, channels);
        int width = 0;
        int height = 0;
        int fileChannels = 0;
        unsigned char* pixels =
            stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &fileChannels, 0);
        ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
        EXPECT_EQ(width, 1000);
        EXPECT_EQ(height, 700);
        EXPECT_EQ(fileChannels, channels);
        size_t nonZero = 0;
        for (size_t i = 0; i < static_cast<size_t>(width) * height * channels; ++i)
            nonZero += pixels[i] != 0;
        EXPECT_EQ(nonZero, 0u);
        stbi_image_free(pixels);
        EXPECT_LT(png.size(), 1000u * 700u * channels / 400u) << "not much of a bomb";
    }
}

// stb_image takes compressed rows that inflate beyond the picture, and inflates all of them.
TEST(CraftedPngTest, RowsInflatingBeyondThePictureDecodeAsWell)
{
    PngRecipe recipe;
    recipe.extraInflated = 1 << 20;
    std::vector<unsigned char> png = craftedPng(recipe);
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels =
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 0);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    EXPECT_EQ(width * height, 1);
    stbi_image_free(pixels);
}

INSTANTIATE_TEST_SUITE_P(Loaders, HostileAssetTest, ::testing::ValuesIn(hostileCases()), caseName);

namespace {

// The same folders, for the cases that are not rows of the table.
class LoaderLineTest : public HostileAssetTest {};

} // namespace

#ifdef __linux__
// Puts a FIFO in place of the file at `path`, which a reader by path would wait on for ever.
void swapForFifo(const std::string& path)
{
    std::filesystem::remove(path);
    if (mkfifo(path.c_str(), 0600) != 0)
        std::perror("mkfifo");
}

// The race that the checked read closes: once an image file has passed its check, a FIFO takes its
// place before it is decoded. The loader decodes the bytes that it checked, as if nothing had
// happened, and never opens the path again.
TEST_F(LoaderLineTest, ImageSwappedForAFifoAfterItsCheckLoadsFromTheCheckedBytes)
{
    struct HookReset {
        ~HookReset() { beforeImageDecode = nullptr; }
    } reset;
    for (Kind kind : {Kind::Texture, Kind::SkyFace, Kind::Brush}) {
        SCOPED_TRACE(kindName(kind));
        writeBytes(hostilePath(dir, kind, "hostile"), smallPng());
        Outcome untouched = runLoader(dir, kind, "hostile");
        beforeImageDecode = swapForFifo;
        const std::string name = std::string(kindName(kind)) + " swapped for a FIFO";
        Outcome swapped =
            runGuarded(window, [&] { return runLoader(dir, kind, "hostile"); }, name, dir.path(""));
        beforeImageDecode = nullptr;
        EXPECT_EQ(swapped.object, untouched.object);
        EXPECT_EQ(swapped.output, untouched.output);
        EXPECT_EQ(std::filesystem::status(hostilePath(dir, kind, "hostile")).type(), std::filesystem::file_type::fifo)
            << "the hook never ran";
    }
}
#endif

// What GL refuses although the file was fine (here: a pixel buffer left bound, so the pixel pointer
// reads as an offset far beyond it) is named, file by file; no mipmaps are made from nothing.
TEST_F(LoaderLineTest, UploadRefusedByGlNamesTheFile)
{
    unsigned int buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
    glBufferData(GL_PIXEL_UNPACK_BUFFER, 4, nullptr, GL_STATIC_DRAW);

    std::string texturePath = hostilePath(dir, Kind::Texture, "hostile");
    writeBytes(texturePath, smallPng());
    std::string faces;
    for (const char* face : kFaceFiles) {
        writeBytes(dir.path(std::string("hostile/") + face), smallPng());
        faces += "OpenGL refused the texture image of " + dir.path("hostile") + "/" + face + "\n";
    }
    Outcome texture = runLoader(dir, Kind::Texture, "hostile");
    Outcome sky = runLoader(dir, Kind::SkyFace, "hostile");
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    while (glGetError() != GL_NO_ERROR) {
    }

    EXPECT_EQ(texture.output, "OpenGL refused the texture image of " + texturePath + "\n");
    EXPECT_EQ(texture.object, "texture made, width 0");
    EXPECT_EQ(sky.output, faces);
    EXPECT_EQ(sky.object, "cube map made, face widths 0 0 0 0 0 0");
}

// The importer takes files with nothing to draw in them; the model says so, naming its file, after
// whatever the importer itself reported.
TEST_F(LoaderLineTest, ModelWithNothingToDrawNamesItsFile)
{
    struct Case {
        const char* name;
        const char* text;
        bool drawable;
    } cases[] = {
        {"comments only", "# exported by nothing\n# at all\n", false},
        {"vertices only", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", false},
        {"a line", "v 0 0 0\nv 1 0 0\nl 1 2\n", false},
        {"text it does not know", "hello world\nthis is not a model\n", false},
        {"a triangle", kTriangle, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.write("model.obj", c.text);
        StdoutCapture out;
        Model model(path);
        std::string text = out.text();
        std::string line = "WARNING::ASSIMP:: MODEL WITHOUT TRIANGLES -> NOTHING TO DRAW: " + path + "\n";
        size_t at = text.find(line);
        if (c.drawable) {
            EXPECT_EQ(at, std::string::npos) << text;
            continue;
        }
        EXPECT_EQ(text.find("ERROR::ASSIMP"), std::string::npos) << text;
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_EQ(at + line.size(), text.size()) << "the last line, and only once: " << text;
        for (const Mesh& mesh : model.meshes)
            EXPECT_LT(mesh.indices.size(), 3u);
    }
}

// A model names its material library itself. The geometry needs none, so none is read: not one
// that cannot be read safely, nor one whose names alone cost the importer gigabytes; the geometry
// still arrives.
TEST_F(LoaderLineTest, MaterialLibraryIsPassedOver)
{
    std::vector<std::string> libraries = {"folder.mtl", "names.mtl"};
    std::filesystem::create_directory(dir.path("hostile/folder.mtl"));
    std::string names;
    for (int i = 0; i < 50000; ++i)
        names += "newmtl m" + std::to_string(i) + "\n";
    dir.write("hostile/names.mtl", names);
#ifdef __linux__
    libraries.push_back("fifo.mtl");
    ASSERT_EQ(mkfifo(dir.path("hostile/fifo.mtl").c_str(), 0600), 0);
    libraries.push_back("zero.mtl");
    std::filesystem::create_symlink("/dev/zero", dir.path("hostile/zero.mtl"));
#endif
    for (const std::string& library : libraries) {
        SCOPED_TRACE(library);
        dir.write("hostile/model.obj", "mtllib " + library + "\n" + kTriangle);
        Outcome outcome = runGuarded(
            window, [&] { return runLoader(dir, Kind::Model, "hostile"); }, library, dir.path(""));
        EXPECT_EQ(outcome.object, "meshes 1");
        EXPECT_EQ(outcome.output.find("ERROR::ASSIMP"), std::string::npos) << outcome.output;
    }
}

// The six faces of a sky box are all checked before any is decoded. Six faces that each keep to the
// cap for one image but are too large together are refused, each with the line of a missing face,
// and nothing is decoded.
TEST_F(LoaderLineTest, SkyBoxBeyondItsBudgetIsRefusedBeforeAnyDecode)
{
    std::string lines;
    for (const char* face : kFaceFiles) {
        writeBytes(dir.path(std::string("hostile/") + face), craftedJpeg({2048, 2048, 3, 1, 1, false}));
        lines += "Failed to load texture!\n";
    }
    const std::uint64_t faceBytes = imageLoadBytes(readImageFile(dir.path("hostile/posx.jpg")), cubemapFaceRequest);
    ASSERT_LE(faceBytes, maxImageDecodeBytes);
    ASSERT_GT(6 * faceBytes, maxCubemapDecodeBytes);
    Outcome sky = runGuarded(
        window, [&] { return runLoader(dir, Kind::SkyFace, "hostile"); }, "a sky box beyond its budget", dir.path(""));
    EXPECT_EQ(sky.output, lines);
    EXPECT_EQ(sky.object, "cube map made, face widths 0 0 0 0 0 0");
}

// A face that its header rules out is reported before any face is decoded: here before the first
// face, whose header is fine but whose pixels cannot be decoded.
TEST_F(LoaderLineTest, SkyBoxFaceRuledOutByItsHeaderIsReportedFirst)
{
    PngRecipe recipe;
    recipe.width = 4;
    recipe.height = 4;
    std::vector<unsigned char> rows(pngRowBytes(recipe), 0);
    rows[0] = 5;  // no such row filter
    writeBytes(dir.path("hostile/posx.jpg"), pngWithStream(recipe, zlibStored(rows)));
    std::vector<unsigned char> wide(4 * 2 * 3, 90);
    const std::string negx = dir.path("hostile/negx.jpg");
    stbi_write_jpg(negx.c_str(), 4, 2, 3, wide.data(), 90);

    Outcome sky = runLoader(dir, Kind::SkyFace, "hostile");
    EXPECT_EQ(sky.output, "Cube map face is not square: " + negx + " is 4 x 2\nFailed to load texture!\n");
    EXPECT_EQ(sky.object, "cube map made, face widths 0 0 4 4 4 4");
}

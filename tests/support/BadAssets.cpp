// The bad-asset table and the reading of the console lines it checks.
#include "support/BadAssets.h"

#include "render/Cubemap.h"
#include "render/ImageFile.h"
#include "render/Texture.h"
#include "support/CraftedImages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>

#ifdef __linux__
#include <sys/stat.h>
#endif

namespace {

const std::string kFile = "ERROR::SHADER::FILE_NOT_SUCCESFULLY_READ";
const std::string kVertex = "ERROR::SHADER::VERTEX::COMPILATION_FAILED";
const std::string kFragment = "ERROR::SHADER::FRAGMENT::COMPILATION_FAILED";
const std::string kLink = "ERROR::SHADER::PROGRAM::LINKING_FAILED";
const std::string kTexture = "Failed to load texture!";

bool isMessage(const std::string& line)
{
    return line.rfind("ERROR::", 0) == 0 || line.rfind("WARNING::", 0) == 0 || line == kTexture ||
           line.rfind("Cube map ", 0) == 0 || line.rfind("Layout file ", 0) == 0;
}

bool takesLog(const std::string& line) { return line == kVertex || line == kFragment || line == kLink; }

// The largest square picture that make(side) gives whose loading for `request` holds no more than
// `bytes`: what the loaders themselves count.
Bytes largestWithin(std::uint64_t bytes, ImageRequest request, const std::function<Bytes(int)>& make)
{
    auto fits = [&](int side) {
        ImageFile file;
        file.state = AssetFileState::Usable;
        file.bytes = make(side);
        file.header = readImageHeader(file.bytes.data(), file.bytes.size(), maxImageDecodeBytes);
        return file.header && imageLoadBytes(file, request) <= bytes;
    };
    int fitting = 1;
    int beyond = 16384;
    while (beyond - fitting > 1) {
        const int side = (fitting + beyond) / 2;
        (fits(side) ? fitting : beyond) = side;
    }
    return make(fitting);
}

std::vector<std::string> repeat(const std::vector<std::string>& lines, int times)
{
    std::vector<std::string> all;
    for (int i = 0; i < times; ++i)
        all.insert(all.end(), lines.begin(), lines.end());
    return all;
}

} // namespace

AssetDamage removed()
{
    return {"missing", [](const std::filesystem::path& file) { std::filesystem::remove(file); }};
}

AssetDamage overwritten(const std::string& name, const std::string& content)
{
    return {name, [content](const std::filesystem::path& file) {
                std::ofstream out(file, std::ios::binary | std::ios::trunc);
                out << content;
            }};
}

AssetDamage folder()
{
    return {"folder", [](const std::filesystem::path& file) {
                std::filesystem::remove(file);
                std::filesystem::create_directory(file);
            }};
}

#ifdef __linux__
AssetDamage fifo()
{
    return {"fifo", [](const std::filesystem::path& file) {
                std::filesystem::remove(file);
                ASSERT_EQ(mkfifo(file.c_str(), 0600), 0) << file;
            }};
}
#endif

AssetDamage radiancePicture(int side)
{
    return {"hdr", [side](const std::filesystem::path& file) { writeBytes(file.string(), hdrPicture(side, side)); }};
}

AssetDamage everyImageAtItsCap()
{
    return {"everyImageAtItsCap", [](const std::filesystem::path& textures) {
                auto rgba = [](int side) { return blackPng(std::uint32_t(side), std::uint32_t(side), 4); };
                auto grey = [](int side) { return blackPng(std::uint32_t(side), std::uint32_t(side), 1); };
                auto face = [](int side) { return craftedJpeg({side, side, 3, 1, 1, false}); };
                const Bytes texture = largestWithin(maxImageDecodeBytes, textureRequest, rgba);
                for (const char* name : {"T_Snow_01_N.png", "T_Car_D.png", "T_SnowParticle_01_D.png"})
                    writeBytes((textures / name).string(), texture);
                writeBytes((textures / "T_Brush_02_DP.png").string(),
                           largestWithin(maxImageDecodeBytes, {1, ImageSamples::Floats}, grey));
                const Bytes sky = largestWithin(maxCubemapDecodeBytes / 6, cubemapFaceRequest, face);
                for (const CubemapFace& cubeFace : cubemapFaces)
                    writeBytes((textures / "skyboxes/Snow" / cubeFace.fileName).string(), sky);
            }};
}

std::vector<BadAsset> badAssetTable()
{
    std::vector<BadAsset> all;
    // A line of text is GLSL that does not compile and an image that no decoder takes; a model
    // gets an OBJ whose face points past its vertices.
    const AssetDamage garbage = overwritten("corrupted", "this is not a valid asset\n");
    const AssetDamage badFace = overwritten("corrupted", "o broken\nv 0 0 0\nv 1 0 0\nf 1 2 9\n");

    // Mesa does not compile empty text, so an unread file shows in both stages and the link.
    const std::vector<std::string> unread{kFile, kVertex, kFragment, kLink};
    struct ShaderFile {
        const char* name;
        const std::string* stage;
        int programs;  // basic.frag serves the car and the terrain
    } shaders[] = {{"basic.vert", &kVertex, 1},    {"basic.frag", &kFragment, 2},   {"plane.vert", &kVertex, 1},
                   {"particle.vert", &kVertex, 1}, {"particle.frag", &kFragment, 1}, {"skybox.vert", &kVertex, 1},
                   {"skybox.frag", &kFragment, 1}};
    for (const ShaderFile& shader : shaders) {
        std::string file = std::string("shaders/") + shader.name;
        all.push_back({file, removed(), repeat(unread, shader.programs)});
        all.push_back({file, garbage, repeat({*shader.stage, kLink}, shader.programs)});
    }
    for (const char* image : {"textures/T_Snow_01_N.png", "textures/T_Brush_02_DP.png", "textures/T_Car_D.png",
                              "textures/T_SnowParticle_01_D.png", "textures/skyboxes/Snow/posx.jpg",
                              "textures/skyboxes/Snow/negx.jpg", "textures/skyboxes/Snow/posy.jpg",
                              "textures/skyboxes/Snow/negy.jpg", "textures/skyboxes/Snow/posz.jpg",
                              "textures/skyboxes/Snow/negz.jpg"}) {
        all.push_back({image, removed(), {kTexture}});
        all.push_back({image, garbage, {kTexture}});
    }
    for (const char* model : {"models/car.obj", "models/cube.obj"}) {
        std::string file = model;
        all.push_back({file, removed(), {"ERROR::ASSIMP:: Unable to open file \"../assets/" + file + "\"."}});
        all.push_back({file, badFace, {"ERROR::ASSIMP:: OBJ: vertex index out of range"}});
    }

    // What is not a regular file is refused before it is opened, so nothing waits, and the program
    // runs on as if the file were missing: one file of each kind, each loader's own line.
    std::vector<AssetDamage> notFiles{folder()};
#ifdef __linux__
    notFiles.push_back(fifo());
#endif
    for (const AssetDamage& damage : notFiles) {
        all.push_back({"shaders/plane.vert", damage, unread});
        for (const char* image : {"textures/T_Car_D.png", "textures/T_Brush_02_DP.png", "textures/skyboxes/Snow/posy.jpg"})
            all.push_back({image, damage, {kTexture}});
        all.push_back({"models/car.obj", damage, {"ERROR::ASSIMP:: ../assets/models/car.obj is not a regular file"}});
    }

    // Radiance decodes into floats whatever is asked: a picture that one byte a channel would fit
    // in the cap is refused, under a PNG's name, without being decoded.
    all.push_back({"textures/T_Car_D.png", radiancePicture(4729), {kTexture}});
    // Each image would load alone, but together they are beyond the budget of all the program's
    // images: the snow normal map and the brush, which load first, take nearly all of it, and the
    // car's texture, the flake and the six faces of the sky each fail as a missing file does.
    all.push_back({"textures", everyImageAtItsCap(), repeat({kTexture}, 8)});
    return all;
}

BadAsset badAssetRow(const std::string& file, const std::string& damage)
{
    for (const BadAsset& row : badAssetTable())
        if (row.file == file && row.damage.name == damage)
            return row;
    ADD_FAILURE() << "no bad-asset row for " << file << " " << damage;
    return {file, {damage, [](const std::filesystem::path&) {}}, {}};
}

std::string caseName(const BadAsset& row)
{
    std::string name = row.file + "_" + row.damage.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

void PrintTo(const BadAsset& row, std::ostream* out) { *out << row.file << " " << row.damage.name; }

ConsoleLines readConsole(const std::string& output)
{
    ConsoleLines console;
    if (!output.empty() && output.back() != '\n')
        console.problems.push_back("the output does not end with a line end");
    std::istringstream lines(output);
    std::string line;
    std::string logOf;  // the compile or link message whose log runs now
    int logLines = 0;
    auto endLog = [&] {
        if (!logOf.empty() && logLines == 0)
            console.problems.push_back("no GL log after " + logOf);
        logOf.clear();
        logLines = 0;
    };
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (isMessage(line)) {
            endLog();
            console.messages.push_back(line);
            if (takesLog(line))
                logOf = line;
        } else if (!logOf.empty()) {
            ++logLines;
        } else {
            console.problems.push_back("a line that is no message and no GL log: " + line);
        }
    }
    endLog();
    return console;
}

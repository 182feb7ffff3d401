// The real program on a copy of its assets with one file missing or corrupted: it writes exactly
// the lines that file's loader owes, runs on with what it has, and still ends with exit code 0 when
// "Quit application" is clicked.
#include "support/SettingsWindowDriver.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

enum class Damage { Missing, Corrupted };

struct Case {
    std::string file;  // below assets/
    Damage damage;
    std::vector<std::string> messages;  // the message lines, in order; GL logs follow some of them
};

const std::string kFile = "ERROR::SHADER::FILE_NOT_SUCCESFULLY_READ";
const std::string kVertex = "ERROR::SHADER::VERTEX::COMPILATION_FAILED";
const std::string kFragment = "ERROR::SHADER::FRAGMENT::COMPILATION_FAILED";
const std::string kLink = "ERROR::SHADER::PROGRAM::LINKING_FAILED";
const std::string kTexture = "Failed to load texture!";

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.file << (c.damage == Damage::Missing ? " missing" : " corrupted");
}

// Garbage of the file's own kind: text no decoder takes, GLSL that does not compile, and an OBJ
// whose face points past its vertices.
std::string corruptContent(const std::string& file)
{
    if (file.size() > 4 && file.compare(file.size() - 4, 4, ".obj") == 0)
        return "o broken\nv 0 0 0\nv 1 0 0\nf 1 2 9\n";
    return "this is not a valid asset\n";
}

bool isMessage(const std::string& line)
{
    return line.rfind("ERROR::", 0) == 0 || line.rfind("WARNING::", 0) == 0 || line == kTexture;
}

// The message lines of an output, checking that every other line is a GL log right after a
// compile or link message.
std::vector<std::string> messagesOf(const std::string& output)
{
    std::vector<std::string> messages;
    std::istringstream lines(output);
    std::string line;
    bool inLog = false;
    while (std::getline(lines, line)) {
        if (isMessage(line)) {
            messages.push_back(line);
            inLog = line == kVertex || line == kFragment || line == kLink;
        } else {
            EXPECT_TRUE(inLog) << "a line that is no message and no GL log: " << line;
        }
    }
    return messages;
}

std::vector<std::string> repeat(std::vector<std::string> lines, int times)
{
    std::vector<std::string> all;
    for (int i = 0; i < times; ++i)
        all.insert(all.end(), lines.begin(), lines.end());
    return all;
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    // Mesa does not compile empty text, so a missing file shows in both stages and the link.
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
        all.push_back({file, Damage::Missing, repeat(unread, shader.programs)});
        all.push_back({file, Damage::Corrupted, repeat({*shader.stage, kLink}, shader.programs)});
    }
    for (const char* image : {"textures/T_Snow_01_N.png", "textures/T_Brush_02_DP.png", "textures/T_Car_D.png",
                              "textures/T_SnowParticle_01_D.png", "textures/skyboxes/Snow/posx.jpg",
                              "textures/skyboxes/Snow/negx.jpg", "textures/skyboxes/Snow/posy.jpg",
                              "textures/skyboxes/Snow/negy.jpg", "textures/skyboxes/Snow/posz.jpg",
                              "textures/skyboxes/Snow/negz.jpg"}) {
        all.push_back({image, Damage::Missing, {kTexture}});
        all.push_back({image, Damage::Corrupted, {kTexture}});
    }
    for (const char* model : {"models/car.obj", "models/cube.obj"}) {
        std::string file = model;
        all.push_back({file, Damage::Missing, {"ERROR::ASSIMP:: Unable to open file \"../assets/" + file + "\"."}});
        all.push_back({file, Damage::Corrupted, {"ERROR::ASSIMP:: OBJ: vertex index out of range"}});
    }
    return all;
}

class BadAssetsTest : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(BadAssetsTest, ReportsExactlyItsLinesRunsOnAndQuits)
{
    const Case& c = GetParam();
    XServer server;
    ASSERT_TRUE(server.ok());
    Sandbox sandbox;
    if (c.damage == Damage::Missing)
        sandbox.removeAsset(c.file);
    else
        sandbox.writeAsset(c.file, corruptContent(c.file));

    ProgramRun program(server, sandbox.runDir());
    ASSERT_TRUE(program.waitForWindow(120s)) << "the program did not come up";
    EXPECT_TRUE(quitThroughSettings(program, 120s)) << "no settings window: the program did not run on";
    ProgramResult result = program.wait(120s);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(messagesOf(result.output), c.messages) << result.output;
}

INSTANTIATE_TEST_SUITE_P(EachAsset, BadAssetsTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name + (info.param.damage == Damage::Missing ? "_missing" : "_corrupted");
                         });

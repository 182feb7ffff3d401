// The seven GLSL files through the Khronos reference compiler: each compiles as its stage for
// desktop GLSL 4.10 core (the version the files declare), and each program's pair links, which
// also checks that the uniforms both stages declare agree. Mesa compiles what the driver here
// accepts; glslang holds to the language's own rules. Its warnings are printed, its errors fail.
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct Result {
    int status = -1;
    std::string messages;  // the output without the file names that glslang echoes
};

Result glslang(const std::vector<std::string>& arguments, const std::vector<std::string>& files)
{
    std::vector<std::string> words{KELVARIN_GLSLANG_VALIDATOR};
    words.insert(words.end(), arguments.begin(), arguments.end());
    words.insert(words.end(), files.begin(), files.end());
    Result result;
    FILE* pipe = popen((shellCommand(words) + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return result;
    std::string output;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        bool echoed = line.empty();
        for (const std::string& file : files)
            echoed = echoed || line == file;
        if (!echoed)
            result.messages += line + "\n";
    }
    return result;
}

std::string shaderPath(const char* name) { return (testAssetsDir() / "shaders" / name).string(); }

// Fails on a non-zero exit or any error line; prints whatever else glslang said.
void expectAccepted(const Result& result, const std::string& what)
{
    EXPECT_EQ(result.status, 0) << what << ":\n" << result.messages;
    EXPECT_EQ(result.messages.find("ERROR"), std::string::npos) << what << ":\n" << result.messages;
    if (!result.messages.empty())
        std::cout << what << ":\n" << result.messages;
}

} // namespace

TEST(Glslang, EachFileCompilesAsItsStage)
{
    // The compiler is there and says no to what 4.10 forbids: a fragment input of integer type
    // must be flat.
    TempDir dir;
    dir.write("wrong.frag", "#version 410 core\nin int kind;\nout vec4 c;\nvoid main() { c = vec4(kind); }\n");
    const Result wrong = glslang({"-S", "frag"}, {dir.path("wrong.frag")});
    EXPECT_NE(wrong.status, 0);
    EXPECT_NE(wrong.messages.find("ERROR"), std::string::npos) << wrong.messages;

    const struct {
        const char* file;
        const char* stage;
    } files[] = {{"basic.vert", "vert"},    {"basic.frag", "frag"},  {"plane.vert", "vert"}, {"particle.vert", "vert"},
                 {"particle.frag", "frag"}, {"skybox.vert", "vert"}, {"skybox.frag", "frag"}};
    for (const auto& f : files)
        expectAccepted(glslang({"-S", f.stage}, {shaderPath(f.file)}), f.file);
}

TEST(Glslang, EachProgramLinks)
{
    const struct {
        const char* vertex;
        const char* fragment;
    } programs[] = {{"basic.vert", "basic.frag"},
                    {"plane.vert", "basic.frag"},
                    {"particle.vert", "particle.frag"},
                    {"skybox.vert", "skybox.frag"}};
    for (const auto& p : programs)
        expectAccepted(glslang({"-l"}, {shaderPath(p.vertex), shaderPath(p.fragment)}),
                       std::string(p.vertex) + " + " + p.fragment);
}

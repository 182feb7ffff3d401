// The seven GLSL files: every stage compiles and all four programs link on Mesa without a word.
#include "render/Shader.h"

#include "support/GlContext.h"
#include "support/StdoutCapture.h"
#include "support/TestPaths.h"

#include <string>

namespace {

struct ProgramFiles {
    const char* vertex;
    const char* fragment;
};

class ShaderAssetsTest : public GlTest, public ::testing::WithParamInterface<ProgramFiles> {};

std::string shaderPath(const char* name) { return testAssetsDir().string() + "/shaders/" + name; }

} // namespace

TEST_P(ShaderAssetsTest, BuildsSilently)
{
    // Capture starts before the Shader is built, so anything its compile or link steps print shows
    // up in out.text(), which must stay empty.
    StdoutCapture out;
    // Each temporary path string lives until this statement ends, so the c_str pointers stay valid
    // for the whole constructor call.
    Shader shader(shaderPath(GetParam().vertex).c_str(), shaderPath(GetParam().fragment).c_str());
    EXPECT_EQ(out.text(), "");
    int status = 0;
    // The link status is read directly too, so a failed link that prints nothing still fails.
    glGetProgramiv(shader.ID, GL_LINK_STATUS, &status);
    EXPECT_EQ(status, GL_TRUE);
    shader.destroy();
}

INSTANTIATE_TEST_SUITE_P(Programs, ShaderAssetsTest,
                         ::testing::Values(ProgramFiles{"basic.vert", "basic.frag"},
                                           ProgramFiles{"plane.vert", "basic.frag"},
                                           ProgramFiles{"particle.vert", "particle.frag"},
                                           ProgramFiles{"skybox.vert", "skybox.frag"}),
                         [](const ::testing::TestParamInfo<ProgramFiles>& info) {
                             // A case is named after its vertex file's stem, e.g. "plane.vert"
                             // gives "plane"; the four vertex files differ, so the names are
                             // unique.
                             std::string name = info.param.vertex;
                             return name.substr(0, name.find('.'));
                         });

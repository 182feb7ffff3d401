// Shader: reading, compiling and linking with their exact messages, and uniforms that really reach
// the program.
#include "render/Shader.h"

#include "support/GlContext.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"

#include <glm/gtc/matrix_transform.hpp>

namespace {

// Both model and offset feed gl_Position, so the linker keeps each of them as an active uniform
// with a location that the setter test can query.
const char* kVertex = R"(#version 410 core
layout(location = 0) in vec3 aPosition;
uniform mat4 model;
uniform vec2 offset;
out vec3 vColor;
void main() { vColor = aPosition; gl_Position = model * vec4(aPosition.xy + offset, aPosition.z, 1.0); }
)";

// Every uniform here reaches FragColor, the bool through the ternary, so all five stay active.
// vColor matches the vertex stage's output, so the pair links.
const char* kFragment = R"(#version 410 core
uniform bool enabled;
uniform int count;
uniform float weight;
uniform vec3 tint;
in vec3 vColor;
out vec4 FragColor;
void main() { FragColor = vec4(vColor * tint * weight * float(count), enabled ? 1.0 : 0.0); }
)";

// Compared byte for byte against the start of the captured output, so it must equal the literal
// that Shader prints.
const char* kFileMessage = "ERROR::SHADER::FILE_NOT_SUCCESFULLY_READ\n";

// Each test gets a fresh temporary directory holding one valid vertex file and one valid fragment
// file.
class ShaderTest : public GlTest {
protected:
    // Members are initialised in declaration order, so dir must stay above vertex and fragment:
    // both call dir.write during construction.
    TempDir dir;
    std::string vertex = dir.write("test.vert", kVertex);
    std::string fragment = dir.write("test.frag", kFragment);
};

// Overlapping matches count too, because each search resumes one character after the last hit:
// "aa" in "aaa" gives 2.
int occurrences(const std::string& text, const std::string& word)
{
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

int linkStatus(unsigned int program)
{
    // Starts at 0 because glGetProgramiv leaves its output untouched when the query itself fails,
    // so an invalid program reads as not linked.
    int status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    return status;
}

// The text that follows a message literal: the log, then one more line end.
void expectMessageWithLog(const std::string& output, size_t at, const std::string& literal)
{
    // The literal must start exactly at `at`. The ASSERT returns from this helper only, so the
    // substr below never runs on a mismatch.
    ASSERT_EQ(output.compare(at, literal.size(), literal), 0) << output;
    // The log ends where the next message begins. Taking end + 1 keeps the newline in front of
    // "ERROR::", which is the extra line end after the log.
    size_t end = output.find("\nERROR::", at + literal.size());
    // Worked example: a literal of length L at 0 and the next "\nERROR::" at e give rest = L up to
    // and including e, so its length is e + 1 - L. With no later message, rest runs to the end of
    // the output.
    std::string rest = output.substr(at + literal.size(),
                                     end == std::string::npos ? std::string::npos : end + 1 - at - literal.size());
    // Two characters at least: some log text plus the closing newline. A lone "\n" would mean an
    // empty log.
    ASSERT_GE(rest.size(), 2u) << "no log text after " << literal;
    EXPECT_EQ(rest.back(), '\n');
}

} // namespace

TEST_F(ShaderTest, ValidFilesLinkWithoutAnyOutput)
{
    // The capture is opened before the constructor runs, so anything it prints is caught.
    StdoutCapture out;
    Shader shader(vertex.c_str(), fragment.c_str());
    EXPECT_EQ(out.text(), "");
    EXPECT_NE(shader.ID, 0u);
    EXPECT_EQ(linkStatus(shader.ID), GL_TRUE);
    shader.destroy();
}

// A missing file leaves both texts empty, whichever file it was, so all three outcomes are alike.
TEST_F(ShaderTest, MissingFileReportsOnceAndCompilesBothStagesFromEmptyText)
{
    // A path inside the temporary directory that is never written.
    std::string missing = dir.path("missing.glsl");
    std::string outputs[3];
    // The missing file is the vertex stage, then the fragment stage, then both.
    const std::string pairs[3][2] = {{missing, fragment}, {vertex, missing}, {missing, missing}};
    for (int i = 0; i < 3; ++i) {
        StdoutCapture out;
        Shader shader(pairs[i][0].c_str(), pairs[i][1].c_str());
        outputs[i] = out.text();
        EXPECT_NE(shader.ID, 0u);
        // Both stages compile from empty text and the link fails, yet a program name still exists.
        EXPECT_EQ(linkStatus(shader.ID), GL_FALSE);
        shader.destroy();
    }
    for (const std::string& output : outputs) {
        // rfind from position 0 only matches at the very start, so the output has to begin with
        // the file message.
        ASSERT_EQ(output.rfind(kFileMessage, 0), 0u) << output;
        // Searching from 1 skips the first copy and finds any second one.
        EXPECT_EQ(output.find(kFileMessage, 1), std::string::npos) << "reported twice";
        EXPECT_NE(output.find("ERROR::SHADER::PROGRAM::LINKING_FAILED\n"), std::string::npos);
    }
    EXPECT_EQ(outputs[0], outputs[1]) << "the vertex text was used although the fragment file is missing";
    EXPECT_EQ(outputs[1], outputs[2]);
}

TEST_F(ShaderTest, EmptyFileIsEmptyTextWithoutTheFileMessage)
{
    // A zero-byte file is read without error, so no file message appears. The empty fragment text
    // still makes the link fail.
    std::string empty = dir.write("empty.frag", "");
    StdoutCapture out;
    Shader shader(vertex.c_str(), empty.c_str());
    EXPECT_EQ(out.text().find(kFileMessage), std::string::npos) << out.text();
    EXPECT_EQ(linkStatus(shader.ID), GL_FALSE);
    shader.destroy();
}

TEST_F(ShaderTest, CompileFailureReportsTheStageThenTheLink)
{
    struct Case {
        const char* name;
        bool brokenVertex;
        const char* literal;
    } cases[] = {{"vertex", true, "ERROR::SHADER::VERTEX::COMPILATION_FAILED\n"},
                 {"fragment", false, "ERROR::SHADER::FRAGMENT::COMPILATION_FAILED\n"}};
    // The version line is valid, so the error comes from the body and compilation fails rather
    // than reading.
    std::string broken = dir.write("broken.glsl", "#version 410 core\nvoid main() { this is not glsl; }\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StdoutCapture out;
        // Exactly one stage takes the broken file in each case. The other stage gets the valid
        // text.
        Shader shader(c.brokenVertex ? broken.c_str() : vertex.c_str(),
                      c.brokenVertex ? fragment.c_str() : broken.c_str());
        std::string text = out.text();
        expectMessageWithLog(text, 0, c.literal);
        // A failed stage also makes the link fail, so the program message follows the stage
        // message.
        size_t link = text.find("ERROR::SHADER::PROGRAM::LINKING_FAILED\n");
        ASSERT_NE(link, std::string::npos) << text;
        expectMessageWithLog(text, link, "ERROR::SHADER::PROGRAM::LINKING_FAILED\n");
        EXPECT_EQ(occurrences(text, "COMPILATION_FAILED"), 1) << "only the broken stage reports";
        shader.destroy();
    }
}

TEST_F(ShaderTest, LinkFailureAloneReportsTheProgramLog)
{
    // Both stages compile, but the fragment stage has no main function.
    std::string orphan = dir.write("orphan.frag", R"(#version 410 core
out vec4 FragColor;
void paint() { FragColor = vec4(1.0); }
)");
    StdoutCapture out;
    Shader shader(vertex.c_str(), orphan.c_str());
    std::string text = out.text();
    // With both stages compiled, the link message is the first thing printed.
    expectMessageWithLog(text, 0, "ERROR::SHADER::PROGRAM::LINKING_FAILED\n");
    EXPECT_EQ(text.find("COMPILATION_FAILED"), std::string::npos);
    EXPECT_NE(shader.ID, 0u);
    shader.destroy();
}

TEST_F(ShaderTest, SettersWriteIntoTheCurrentProgram)
{
    Shader shader(vertex.c_str(), fragment.c_str());
    // The program is made current before the setters run. Their effect is then read back through
    // glGetUniform on shader.ID.
    shader.use();
    glm::mat4 translation = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f));
    shader.setBool("enabled", true);
    shader.setInt("count", 7);
    shader.setFloat("weight", 0.25f);
    shader.setVec2("offset", glm::vec2(-1.5f, 4.0f));
    shader.setVec3("tint", glm::vec3(0.1f, 0.2f, 0.3f));
    shader.setMat4("model", translation);

    auto location = [&](const char* name) { return glGetUniformLocation(shader.ID, name); };
    int integer = 0;
    glGetUniformiv(shader.ID, location("enabled"), &integer);
    EXPECT_EQ(integer, 1);
    // Setting false afterwards shows that setBool writes the value, not a fixed 1.
    shader.setBool("enabled", false);
    glGetUniformiv(shader.ID, location("enabled"), &integer);
    EXPECT_EQ(integer, 0);
    glGetUniformiv(shader.ID, location("count"), &integer);
    EXPECT_EQ(integer, 7);
    // Sixteen floats hold the largest value read here, the mat4.
    float values[16] = {};
    glGetUniformfv(shader.ID, location("weight"), values);
    EXPECT_FLOAT_EQ(values[0], 0.25f);
    glGetUniformfv(shader.ID, location("offset"), values);
    EXPECT_FLOAT_EQ(values[0], -1.5f);
    EXPECT_FLOAT_EQ(values[1], 4.0f);
    glGetUniformfv(shader.ID, location("tint"), values);
    EXPECT_FLOAT_EQ(values[2], 0.3f);
    // Untransposed: the translation is the fourth column, elements 12 to 14 in GL's order.
    glGetUniformfv(shader.ID, location("model"), values);
    EXPECT_FLOAT_EQ(values[12], 1.0f);
    EXPECT_FLOAT_EQ(values[13], 2.0f);
    EXPECT_FLOAT_EQ(values[14], 3.0f);
    // Element 3 is row 3 of column 0. A transposed upload would put the x translation of 1 there
    // instead of 0.
    EXPECT_FLOAT_EQ(values[3], 0.0f);
    // Leaves no program current for the next test.
    glUseProgram(0);
    shader.destroy();
}

TEST_F(ShaderTest, UnknownUniformIsSilentlyIgnored)
{
    Shader shader(vertex.c_str(), fragment.c_str());
    shader.use();
    StdoutCapture out;
    // A name with no active uniform has location -1. GL ignores uniform writes to location -1
    // without raising an error.
    shader.setFloat("weigth", 1.0f);
    shader.setMat4("material.nothing", glm::mat4(1.0f));
    EXPECT_EQ(out.text(), "");
    // No GL error is pending after the writes to unknown names.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glUseProgram(0);
    shader.destroy();
}

TEST_F(ShaderTest, CopiesShareOneProgramAndDestroyEndsItForAll)
{
    Shader original(vertex.c_str(), fragment.c_str());
    // The copy holds the same program name. Nothing new is created.
    Shader copy = original;
    copy.use();
    int current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<unsigned int>(current), original.ID);
    glUseProgram(0);

    unsigned int name = original.ID;
    copy.destroy();
    // Destroying through the copy deletes the program that original also names.
    EXPECT_EQ(glIsProgram(original.ID), GL_FALSE);
    // destroy does not reset the ID fields, so both still hold the deleted name.
    EXPECT_EQ(original.ID, name);
    EXPECT_EQ(copy.ID, name);
}

// The whole program on a debug context: a scripted drive through every pass (the three cameras, wire
// frame, the settings window, Terrain Height changed) and the shutdown, with every debug message
// collected. The driver reports through it what the program never asks for (invalid enums, values
// and operations), so a call that only a lenient driver lets pass shows up here; and a compiler or
// linker that has something to say about a shader says it in the info logs, which must be empty.
#include "app/Application.h"
#include "app/Input.h"

#include "ProgramGlobals.h"

#include "support/GlContext.h"
#include "support/StdoutCapture.h"
#include "support/TestPaths.h"

#include <imgui_impl_glfw.h>

#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// KHR_debug, core since OpenGL 4.3: the program's loader is made for 4.1, so the test fetches the
// two functions itself and names the constants.
constexpr GLenum kDebugOutput = 0x92E0;
constexpr GLenum kDebugOutputSynchronous = 0x8242;
constexpr GLint kContextFlagDebug = 0x2;
constexpr GLenum kDontCare = 0x1100;
constexpr GLenum kTypeError = 0x824C;
constexpr GLenum kTypeDeprecated = 0x824D;
constexpr GLenum kTypeUndefined = 0x824E;
constexpr GLenum kTypePortability = 0x824F;
constexpr GLenum kTypePerformance = 0x8250;
constexpr GLenum kTypeOther = 0x8251;
using DebugMessageCallback = void(GLAD_API_PTR*)(GLDEBUGPROC callback, const void* user);
using DebugMessageControl = void(GLAD_API_PTR*)(GLenum source, GLenum type, GLenum severity, GLsizei count,
                                                  const GLuint* ids, GLboolean enabled);

struct DebugMessage {
    GLenum type;
    GLuint id;
    std::string text;
};

void GLAD_API_PTR collect(GLenum, GLenum type, GLuint id, GLenum, GLsizei length, const GLchar* text, const void* user)
{
    auto* messages = static_cast<std::vector<DebugMessage>*>(const_cast<void*>(user));
    messages->push_back({type, id, length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length))});
}

std::string typeName(GLenum type)
{
    switch (type) {
    case kTypeError: return "error";
    case kTypeDeprecated: return "deprecated behaviour";
    case kTypeUndefined: return "undefined behaviour";
    case kTypePortability: return "portability";
    case kTypePerformance: return "performance";
    case kTypeOther: return "other";
    default: return "type 0x" + std::to_string(type);
    }
}

// A message that says a call is an error, or works only on some drivers: one that strict drivers may refuse.
bool isFault(const DebugMessage& message)
{
    return message.type == kTypeError || message.type == kTypeDeprecated || message.type == kTypeUndefined ||
           message.type == kTypePortability;
}

// The info log of a program or a shader stage, through that object's two queries; empty when there
// is none.
std::string infoLog(GLuint object, PFNGLGETSHADERIVPROC getParameter, PFNGLGETSHADERINFOLOGPROC getLog)
{
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        getLog(object, length, nullptr, log.data());
    return log.c_str();
}

class DebugContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = openHiddenWindow("Kelvarin debug context", true);
        ASSERT_NE(window, nullptr) << "no OpenGL 4.1 core debug context (is DISPLAY set?)";
        glfwMakeContextCurrent(window);
        ASSERT_NE(gladLoadGL(glfwGetProcAddress), 0);
        GLint flags = 0;
        glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
        ASSERT_NE(flags & kContextFlagDebug, 0) << "the context is not a debug context";

        debugMessageCallback = reinterpret_cast<DebugMessageCallback>(glfwGetProcAddress("glDebugMessageCallback"));
        auto debugMessageControl = reinterpret_cast<DebugMessageControl>(glfwGetProcAddress("glDebugMessageControl"));
        ASSERT_NE(debugMessageCallback, nullptr) << "the driver offers no glDebugMessageCallback";
        ASSERT_NE(debugMessageControl, nullptr) << "the driver offers no glDebugMessageControl";
        glEnable(kDebugOutput);
        glEnable(kDebugOutputSynchronous);  // each message arrives inside the call that caused it
        debugMessageControl(kDontCare, kDontCare, kDontCare, 0, nullptr, GL_TRUE);  // low severity too
        debugMessageCallback(collect, &messages);

        // The path works: a capability that does not exist comes back as an error at once.
        glEnable(0x1);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
        ASSERT_EQ(messages.size(), 1u) << "an invalid enum gave no debug message";
        EXPECT_EQ(messages[0].type, kTypeError) << messages[0].text;
        messages.clear();
    }
    void TearDown() override
    {
        app.reset();
        if (window == nullptr)
            return;
        if (debugMessageCallback != nullptr)
            debugMessageCallback(nullptr, nullptr);
        glfwDestroyWindow(window);
    }

    // The key through the GUI's GLFW backend, which hands it to the program's callback first.
    void press(int key)
    {
        ImGui_ImplGlfw_KeyCallback(window, key, 0, GLFW_PRESS, 0);
        ImGui_ImplGlfw_KeyCallback(window, key, 0, GLFW_RELEASE, 0);
    }

    // One iteration of the frame loop, on a clock that moves a tenth of a second a frame, so that
    // the drive crosses the same chunk borders on any machine.
    void frame()
    {
        clock += 0.1f;
        app->frame(clock);
    }

    GLFWwindow* window = nullptr;
    DebugMessageCallback debugMessageCallback = nullptr;
    std::vector<DebugMessage> messages;
    std::optional<Application> app;
    float clock = 0.0f;  // seconds; the program's clock starts with lastFrame at 0
};

} // namespace

TEST_F(DebugContextTest, AScriptedDriveThroughEveryPassRaisesNoMessageAndNoLog)
{
    // Start-up as the entry function does it: the program's callbacks, then the application.
    glfwSetKeyCallback(window, keyCallback);
    glfwSetCursorPosCallback(window, mouseCallback);
    glfwSetScrollCallback(window, scrollCallback);
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    ASSERT_TRUE(enterFolderBesideAssets());
    resetProgramGlobals();
    {
        StdoutCapture out;
        app.emplace(window);
        EXPECT_EQ(out.text(), "") << "the real assets load silently";
    }

    // Whatever the compiler and the linker said about the four programs and their stages.
    const struct {
        const char* name;
        const Shader& shader;
    } programs[] = {{"basic", app->programs->basicProgram},
                    {"plane", app->programs->planeProgram},
                    {"particle", app->programs->particleProgram},
                    {"sky box", app->programs->skyboxProgram}};
    for (const auto& program : programs) {
        EXPECT_EQ(infoLog(program.shader.ID, glGetProgramiv, glGetProgramInfoLog), "")
            << "the " << program.name << " program's link log";
        GLuint stages[2] = {};
        GLsizei count = 0;
        glGetAttachedShaders(program.shader.ID, 2, &count, stages);
        EXPECT_EQ(count, 2) << program.name;
        for (GLsizei i = 0; i < count; ++i)
            EXPECT_EQ(infoLog(stages[i], glGetShaderiv, glGetShaderInfoLog), "")
                << "the " << program.name << " program's stage " << i << " log";
    }

    // The drive: into the next chunk and round a bend, two frames in wire frame, the settings window
    // shown while Terrain Height goes to both ends of its slider, then the free camera moved and
    // turned, the follow camera, and back to the orbit camera.
    std::set<CameraMode> cameras;
    std::set<int> chunks;
    bool wireframeSeen = false;
    bool settingsSeen = false;
    car.speed = 30.0f;
    carInput = glm::vec2(0.0f, 1.0f);
    for (int i = 0; i < 26; ++i) {
        if (i == 3)
            carInput = glm::vec2(1.0f, 1.0f);
        if (i == 4 || i == 6)
            press(GLFW_KEY_M);
        if (i == 8) {
            carInput = glm::vec2(0.0f, 1.0f);
            press(GLFW_KEY_ESCAPE);
        }
        if (i >= 9 && i < 12)
            app->scene->terrainScene.terrainMaterial.heightWeight = i == 9 ? 0.0f : i == 10 ? 30.0f : 12.0f;
        if (i == 13)
            press(GLFW_KEY_ESCAPE);
        if (i == 14) {
            press(GLFW_KEY_C);  // orbit to free
            cameraMoveInput = glm::vec2(0.5f, 1.0f);
        }
        if (i >= 14 && i < 18) {
            mouseCallback(window, 40.0 * i, -20.0 * i);
            ImGui_ImplGlfw_ScrollCallback(window, 0.0, 1.0);
        }
        if (i == 18) {
            cameraMoveInput = glm::vec2(0.0f);
            press(GLFW_KEY_C);  // free to follow
        }
        if (i == 22)
            press(GLFW_KEY_C);  // follow to orbit
        frame();
        cameras.insert(camera.getMode());
        chunks.insert(app->scene->terrainScene.terrain.GetCurrentChunkIndex());
        wireframeSeen = wireframeSeen || wireframe;
        settingsSeen = settingsSeen || showSettings;
    }
    // The script did what it claims.
    EXPECT_EQ(cameras.size(), 3u);
    EXPECT_GE(chunks.size(), 2u);
    EXPECT_TRUE(wireframeSeen);
    EXPECT_TRUE(settingsSeen);
    EXPECT_FALSE(showSettings);
    EXPECT_EQ(camera.getMode(), CameraMode::Orbit);

    app.reset();  // the shutdown's calls are checked too

    std::string faults;
    for (const DebugMessage& message : messages) {
        const std::string line = typeName(message.type) + " (id " + std::to_string(message.id) + "): " + message.text;
        std::cout << "debug message, " << line << "\n";
        if (isFault(message))
            faults += line + "\n";
    }
    EXPECT_EQ(faults, "");
}

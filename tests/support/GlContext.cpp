// The hidden window behind GlTest.
#include "support/GlContext.h"

#include "app/FrameClock.h"
#include "app/Window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

GLFWwindow* openHiddenWindow(const char* title, bool debugContext)
{
    glfwSetErrorCallback([](int code, const char* description) {
        std::fprintf(stderr, "GLFW error 0x%x: %s\n", code, description);
    });
    // An X server that many test programs connect to one after the other may refuse one for a
    // moment (while it resets after its last client left, unless started with -noreset); a
    // refusal that lasts is reported by the caller.
    GLFWwindow* created = nullptr;
    for (int attempt = 0; attempt < 10 && created == nullptr; ++attempt) {
        if (attempt > 0) {
            glfwTerminate();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        if (glfwInit()) {
            glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, debugContext ? GLFW_TRUE : GLFW_FALSE);
            created = createWindow(static_cast<int>(windowWidth), static_cast<int>(windowHeight), title, true);
            glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_FALSE);
        }
    }
    return created;
}

GLFWwindow* sharedGlWindow()
{
    static GLFWwindow* window = [] () -> GLFWwindow* {
        GLFWwindow* created = openHiddenWindow("Kelvarin tests");
        if (created == nullptr)
            return nullptr;
        glfwMakeContextCurrent(created);
        if (gladLoadGL(glfwGetProcAddress) == 0)
            return nullptr;
        std::atexit(glfwTerminate);
        return created;
    }();
    if (window != nullptr)
        glfwMakeContextCurrent(window);
    return window;
}

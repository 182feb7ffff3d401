// The hidden window behind GlTest.
#include "support/GlContext.h"

#include "app/Window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

GLFWwindow* sharedGlWindow()
{
    static GLFWwindow* window = [] () -> GLFWwindow* {
        glfwSetErrorCallback([](int code, const char* description) {
            std::fprintf(stderr, "GLFW error 0x%x: %s\n", code, description);
        });
        if (!glfwInit())
            return nullptr;
        // A server busy with many test programs at once has been seen to refuse a context now and
        // then; a refusal that lasts is reported by the fixture.
        GLFWwindow* created = nullptr;
        for (int attempt = 0; attempt < 5 && created == nullptr; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            created = createWindow(1400, 800, "Kelvarin tests", true);
        }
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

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
        // An X server that many test programs connect to one after the other may refuse one for a
        // moment (while it resets after its last client left, unless started with -noreset); a
        // refusal that lasts is reported by the fixture.
        GLFWwindow* created = nullptr;
        for (int attempt = 0; attempt < 10 && created == nullptr; ++attempt) {
            if (attempt > 0) {
                glfwTerminate();
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
            if (glfwInit())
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

// The hidden window behind GlTest.
#include "support/GlContext.h"

#include <cstdlib>

GLFWwindow* sharedGlWindow()
{
    static GLFWwindow* window = [] () -> GLFWwindow* {
        if (!glfwInit())
            return nullptr;
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        GLFWwindow* created = glfwCreateWindow(1400, 800, "Kelvarin tests", nullptr, nullptr);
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

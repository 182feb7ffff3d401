// A hidden 4.1 core window for benchmarks that need OpenGL.
#pragma once

#include "app/Window.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include <cstdlib>

// Creates the window on first use and makes its context current; null when there is no display.
inline GLFWwindow* benchGlWindow(int width = 1400, int height = 800)
{
    static GLFWwindow* window = [&]() -> GLFWwindow* {
        if (!glfwInit())
            return nullptr;
        GLFWwindow* created = createWindow(width, height, "Kelvarin benchmark", true);
        if (created == nullptr)
            return nullptr;
        glfwMakeContextCurrent(created);
        if (gladLoadGL(glfwGetProcAddress) == 0)
            return nullptr;
        return created;
    }();
    if (window != nullptr)
        glfwMakeContextCurrent(window);
    return window;
}

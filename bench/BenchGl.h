// A hidden 4.1 core window for benchmarks that need OpenGL.
#pragma once

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include <cstdlib>

// Creates the window on first use and makes its context current; null when there is no display.
inline GLFWwindow* benchGlWindow(int width = 1400, int height = 800)
{
    static GLFWwindow* window = [&]() -> GLFWwindow* {
        if (!glfwInit())
            return nullptr;
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        GLFWwindow* created = glfwCreateWindow(width, height, "Kelvarin benchmark", nullptr, nullptr);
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

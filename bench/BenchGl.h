// A hidden 4.1 core window for benchmarks that need OpenGL, and new ones with contexts of their own.
#pragma once

#include "app/Window.h"

#include <benchmark/benchmark.h>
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

// A new hidden window whose context, made current and loaded, starts as a new process's would: the
// driver builds its shaders and blit programs in it anew. Null, with the benchmark's error set, when
// it cannot be made. The caller destroys it and makes benchGlWindow current again.
inline GLFWwindow* benchOwnWindow(benchmark::State& state, int width, int height)
{
    GLFWwindow* window = createWindow(width, height, "Kelvarin benchmark", true);
    if (window == nullptr) {
        state.SkipWithError("no window of its own");
        return nullptr;
    }
    glfwMakeContextCurrent(window);
    if (gladLoadGL(glfwGetProcAddress) == 0) {
        state.SkipWithError("no OpenGL functions in a window of its own");
        glfwDestroyWindow(window);
        return nullptr;
    }
    return window;
}

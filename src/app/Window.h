// The one kind of window the program and its tests open: OpenGL 4.1 core, forward-compatible.
#pragma once

#include <glad/gl.h>
#include <GLFW/glfw3.h>

// Sets the context hints and creates the window (hidden when asked, for tests and benchmarks);
// null when GLFW cannot make it. GLFW must be initialised first.
inline GLFWwindow* createWindow(int width, int height, const char* title, bool hidden = false)
{
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    if (hidden)
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    return glfwCreateWindow(width, height, title, nullptr, nullptr);
}

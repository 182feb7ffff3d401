// Kelvarin's entry: opens the window and its OpenGL 4.1 core context, runs the frame loop until the
// window is asked to close, and ends everything in order.
#include "app/Application.h"
#include "app/FrameClock.h"
#include "app/Input.h"
#include "app/Window.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include <csignal>
#include <iostream>
#include <new>

static void framebufferSizeCallback(GLFWwindow*, int width, int height)
{
    glViewport(0, 0, width, height);
}

int main()
{
#ifdef SIGPIPE
    // Standard output closed by its reader (a pipe into head) must cost the lines, not the program:
    // a write then fails with an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // Initialization: a failed glfwInit shows as the window failure below.
    glfwInit();
    GLFWwindow* window = createWindow(static_cast<int>(windowWidth), static_cast<int>(windowHeight), "Kelvarin");
    if (window == nullptr) {
        std::cout << "Failed to create GLFW window" << std::endl;
        glfwTerminate();
        return -1;
    }
    glfwMakeContextCurrent(window);
    if (gladLoadGL(glfwGetProcAddress) == 0) {
        std::cout << "Failed to initialize OpenGL context" << std::endl;
        glfwTerminate();
        return -1;
    }
    showSkyColour(window);

    glfwSetFramebufferSizeCallback(window, framebufferSizeCallback);
    glfwSetKeyCallback(window, keyCallback);
    glfwSetCursorPosCallback(window, mouseCallback);
    glfwSetScrollCallback(window, scrollCallback);
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);

    // Running out of memory in the program's own code throws std::bad_alloc: one line says what was
    // being made, and the program ends in order with exit code 1 rather than by a signal.
    const char* making = "the application";
    try {
        Application app(window, &making);

        // Frame loop
        making = "a frame";
        while (!glfwWindowShouldClose(window))
            app.frame();

        // De-initialization: the application ends here, while the context still exists.
    } catch (const std::bad_alloc&) {
        std::cout << "Out of memory while making " << making << std::endl;
        glfwTerminate();
        return 1;
    }
    glfwTerminate();
    return 0;
}

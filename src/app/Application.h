// Application: what the entry function owns once the window exists, built in start-up order,
// stepped one frame at a time and shut down in the program's fixed order.
#pragma once

#include "app/FrameClock.h"
#include "app/Input.h"
#include "app/Programs.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include <optional>

class Application {
public:
    // Start-up after the window, its context, the loader and the callbacks exist.
    explicit Application(GLFWwindow* window) : window(window)
    {
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.26f, 0.46f, 0.98f, 1.0f);
        programs.emplace();
        setCameraMode(2);
    }

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Shutdown, while the context still exists.
    ~Application()
    {
        programs->basicProgram.destroy();
        programs->particleProgram.destroy();
    }

    // One iteration of the frame loop.
    void frame()
    {
        advanceFrameClock(static_cast<float>(glfwGetTime()));
        processInput(window);
        update();
        render();
        glfwSwapBuffers(window);
        glfwPollEvents();
    }

    // The update phase, stepped by the current deltaTime. No GL call, so tests can step it freely.
    void update() { driveAndSteer(deltaTime); }

    // The frame's matrices, the clear and the passes.
    void render()
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
    }

    GLFWwindow* window;
    std::optional<Programs> programs;
};

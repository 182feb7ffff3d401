// Application: what the entry function owns once the window exists, built in start-up order,
// stepped one frame at a time and shut down in the program's fixed order.
#pragma once

#include "app/FrameClock.h"
#include "app/FrameView.h"
#include "app/Input.h"
#include "app/Programs.h"
#include "app/Scene.h"
#include "app/SettingsWindow.h"
#include "render/AssetFile.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <iostream>
#include <optional>
#include <string>

class Application {
public:
    // Start-up, once the window, its context, the loader and the program's callbacks exist.
    explicit Application(GLFWwindow* window) : window(window)
    {
        setupGui(window);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.26f, 0.46f, 0.98f, 1.0f);
        programs.emplace();
        setCameraMode(2);
        scene.emplace();
        scene->terrainScene.setUpLighting();
    }

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Shutdown, while the context still exists: the GUI first, then the programs and particle
    // buffers, then the scene in reverse order of creation.
    ~Application()
    {
        shutdownGui();
        programs->basicProgram.destroy();
        scene->snowScene.particleSystem.freeBuffers();
        programs->particleProgram.destroy();
        scene.reset();
    }

    // One iteration of the frame loop.
    void frame() { frame(static_cast<float>(glfwGetTime())); }

    // One iteration of the frame loop with the clock reading `now`, in seconds since start; tests
    // give it a clock of their own.
    void frame(float now)
    {
        advanceFrameClock(now);
        processInput(window);
        update();
        render();
        glfwSwapBuffers(window);
        glfwPollEvents();
    }

    // The update phase, stepped by deltaTime. No GL call, so tests can step it freely.
    void update()
    {
        driveAndSteer(deltaTime);
        scene->terrainScene.update(car.transform);
        scene->snowScene.update(scene->terrainScene.terrain, deltaTime, camera.getPosition());
    }

    // The frame's matrices and lighting, then the clear and the passes, then the settings window.
    void render()
    {
        const FrameView view{camera.getViewMatrix(), camera.getProjectionMatrix(), camera.getPosition()};
        const FrameLighting lighting = scene->terrainScene.lighting();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);

        // Terrain pass
        scene->terrainScene.draw(programs->planeProgram, view, lighting);
        // Car pass
        scene->carScene.draw(programs->basicProgram, view, car.transform, lighting);
        // Sky box pass
        scene->skyboxScene.draw(programs->skyboxProgram, view);
        // Snow pass
        scene->snowScene.draw(programs->particleProgram, view);

        if (showSettings) {
            checkLayoutFile();
            drawSettingsWindow(window, scene->terrainScene, scene->carScene);
        }
    }

    GLFWwindow* window;
    std::optional<Programs> programs;
    std::optional<Scene> scene;

private:
    // Dear ImGui reads its layout file in its first frame and never asks what the file is: a FIFO
    // there blocks that read for good, a huge file is read whole. Such a file is left alone for the
    // run, neither read nor written. A missing one is normal: the library makes it.
    void checkLayoutFile()
    {
        ImGuiIO& io = ImGui::GetIO();
        if (layoutFileChecked || io.IniFilename == nullptr)
            return;
        layoutFileChecked = true;
        AssetFileState state = inspectAssetFile(io.IniFilename, maxLayoutFileBytes);
        if (state != AssetFileState::NotRegular && state != AssetFileState::TooLarge)
            return;
        std::cout << "Layout file " << assetFileRefusal(io.IniFilename, state, maxLayoutFileBytes)
                  << ": the settings window's layout is neither read nor saved" << std::endl;
        io.IniFilename = nullptr;
    }

    bool layoutFileChecked = false;
};

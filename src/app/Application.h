// Application: what the entry function owns once the window exists, built in start-up order,
// stepped one frame at a time and shut down in the program's fixed order.
#pragma once

#include "app/FrameClock.h"
#include "app/FrameView.h"
#include "app/Input.h"
#include "app/LayoutFile.h"
#include "app/Programs.h"
#include "app/Scene.h"
#include "app/SettingsWindow.h"
#include "app/StartupPhases.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <glm/glm.hpp>

#include <optional>

// The clear colour: the sky behind the scene.
inline const glm::vec4 skyColour(0.26f, 0.46f, 0.98f, 1.0f);

// Once the context is current and GL is loaded: the window shows the sky colour through the set-up
// rather than black, the first sign that the program has started.
inline void showSkyColour(GLFWwindow* window)
{
    glClearColor(skyColour.r, skyColour.g, skyColour.b, skyColour.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers(window);
}

class Application {
public:
    // Start-up, once the window, its context, the loader and the program's callbacks exist. When
    // `step` is given, each step that allocates writes its name there as it begins, so that running
    // out of memory can be reported with what was being made; the GUI is then shut down again.
    explicit Application(GLFWwindow* window, const char** step = nullptr) : window(window)
    {
        auto begin = [step](const char* name) {
            if (step != nullptr)
                *step = name;
        };
        begin("the GUI");
        setupGui(window);
        startupPhases.End(StartupPhase::Gui);
        try {
            glEnable(GL_DEPTH_TEST);
            glClearColor(skyColour.r, skyColour.g, skyColour.b, skyColour.a);
            begin("the shader programs");
            programs.emplace();
            startupPhases.End(StartupPhase::Shaders);
            setCameraMode(2);
            begin("the scene");
            scene.emplace(startupPhases);
            scene->terrainScene.setUpLighting();
        } catch (...) {
            shutdownGui();
            throw;
        }

        // Every frame leaves unit 0 holding the sky's cube map and the snow flake image, which the
        // terrain program's colour-map sampler, set by no one and never read, points at; the first
        // frame finds them there as well. The driver compiles a program's shaders for the images
        // its samplers see, so a first frame that found none there would have the terrain's
        // shaders compiled again in the second: with no shader cache on disk yet, a stall after
        // the first picture.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, scene->skyboxScene.skyboxMaterial.cubeMap);
        glBindTexture(GL_TEXTURE_2D, scene->snowScene.particleMaterial.diffuseMap);
    }

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Shutdown, while the context still exists: the layout saved and the GUI ended first; then the
    // basic program, the particle buffers and the particle program (the plane and sky box programs
    // end with the context); then the scene in reverse order of creation.
    ~Application()
    {
        layoutFile.save();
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
            layoutFile.loadOnce();
            drawSettingsWindow(window, scene->terrainScene, scene->carScene, settingsPlacement);
            layoutFile.saveIfWanted();
        }
    }

    GLFWwindow* window;
    StartupPhases startupPhases;  // what each kind of start-up work took
    std::optional<Programs> programs;
    std::optional<Scene> scene;

private:
    LayoutFile layoutFile{"imgui.ini"};
    SettingsWindowPlacement settingsPlacement;
};

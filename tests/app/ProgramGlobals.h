// Puts the program's globals back to their start-up values, so each app test starts from a fresh
// program whatever ran before it in the same process.
#pragma once

#include "app/FrameClock.h"
#include "app/Input.h"
#include "app/SkyboxScene.h"
#include "app/TerrainScene.h"

#include <cstdlib>

inline void resetProgramGlobals()
{
    carInput = glm::vec2(0.0f);
    cameraMoveInput = glm::vec2(0.0f);
    wireframe = false;
    showSettings = false;
    firstMouse = true;
    lastX = lastY = 0.0f;
    car = Car();
    camera = Camera(glm::vec3(0.0f), 0.0f, 0.0f, glm::vec3(0.0f, 1.0f, 0.0f), 45.0f, 1400.0f / 800.0f, 0.1f, 50.0f);
    light = DirectionalLight();
    lightColor = glm::vec3(0.0f);
    skyboxTransform = Transform();
    deltaTime = 0.0f;
    lastFrame = 0.0f;
    std::srand(1);  // the sequence of a rand that was never seeded
}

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
    camera = startCamera();
    light = DirectionalLight();
    lightColor = glm::vec3(0.0f);
    skyboxTransform = Transform();
    deltaTime = 0.0f;
    lastFrame = 0.0f;
    std::srand(1);  // the sequence of a rand that was never seeded
}

// The sun shared by the lit passes and the settings window: its orientation and its colour.
#pragma once

#include "scene/DirectionalLight.h"

#include <glm/glm.hpp>

extern DirectionalLight light;  // its forward axis is the light direction
extern glm::vec3 lightColor;

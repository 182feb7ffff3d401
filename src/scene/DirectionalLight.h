// DirectionalLight: the sun. Only its rotation matters; its forward axis is the light direction.
#pragma once

#include "scene/Transform.h"

class DirectionalLight : public Transform {};

// Storage for the scene's global objects: the sun, its colour and the sky box transform.
#include "app/SkyboxScene.h"
#include "app/Sun.h"

DirectionalLight light;
glm::vec3 lightColor(0.0f, 0.0f, 0.0f);
Transform skyboxTransform;

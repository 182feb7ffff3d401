// The four shader programs of the scene, built in a fixed order from their asset files.
#pragma once

#include "render/Shader.h"

struct Programs {
    Shader basicProgram{"../assets/shaders/basic.vert", "../assets/shaders/basic.frag"};
    Shader planeProgram{"../assets/shaders/plane.vert", "../assets/shaders/basic.frag"};
    Shader particleProgram{"../assets/shaders/particle.vert", "../assets/shaders/particle.frag"};
    Shader skyboxProgram{"../assets/shaders/skybox.vert", "../assets/shaders/skybox.frag"};
};

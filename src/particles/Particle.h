// Particle: one snow flake of the pool, free while its life is at or below zero.
#pragma once

#include <glm/glm.hpp>

struct Particle {
    glm::vec3 position{0.0f, 0.0f, 0.0f};
    glm::vec3 velocity{0.0f, 0.0f, 0.0f};
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    float size = 1.0f;
    float life = -1.0f;
    // -1 for a flake that is not alive, so free entries sort behind every living one.
    float cameraDistance = -1.0f;

    // "Less" means farther: an ascending sort puts the farthest flake first, for back-to-front blending.
    bool operator<(const Particle& that) const { return cameraDistance > that.cameraDistance; }
};

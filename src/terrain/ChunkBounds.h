// ChunkBounds: where a chunk lies on the ground, its centre and its extent along world x and z.
#pragma once

#include <glm/glm.hpp>

class ChunkBounds {
public:
    ChunkBounds(glm::vec3 center, glm::vec2 size) : center(center), size(size) {}

    glm::vec3 GetCenter() const { return center; }
    glm::vec2 GetSize() const { return size; }

private:
    glm::vec3 center;
    glm::vec2 size;
};

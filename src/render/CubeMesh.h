// generateCube: a cube of side 1 centred on the origin whose vertices carry positions only.
#pragma once

#include "render/Mesh.h"

#include <glm/glm.hpp>

#include <vector>

// Corner k is vertex k: x is +0.5 for corners 2, 3, 6 and 7, y for the even corners, z for corners
// 4 to 7. Every triangle winds counter-clockwise seen from outside; the other fields stay zero.
inline Mesh generateCube()
{
    const glm::vec3 corners[8] = {{-0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                  {0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f},   {-0.5f, -0.5f, 0.5f},
                                  {0.5f, 0.5f, 0.5f},   {0.5f, -0.5f, 0.5f}};
    std::vector<Vertex> vertices;
    for (const glm::vec3& corner : corners) {
        Vertex vertex{};
        vertex.position = corner;
        vertices.push_back(vertex);
    }
    // Two triangles per face: z = -0.5, x = 0.5, z = 0.5, x = -0.5, y = 0.5, y = -0.5.
    std::vector<unsigned int> indices = {0, 2, 3, 0, 3, 1, 2, 6, 7, 2, 7, 3, 6, 4, 5, 6, 5, 7,
                                         4, 0, 1, 4, 1, 5, 0, 4, 6, 0, 6, 2, 1, 7, 5, 1, 3, 7};
    return Mesh(vertices, indices);
}

// generatePlane: a flat grid of square cells in the XZ plane, centred on the origin and facing +Y,
// such as the plane that every terrain chunk shares.
#pragma once

#include "render/Mesh.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <vector>

// Grid point (i, j) is vertex i * (cellsZ + 1) + j; u runs along +x and v along +z. Both triangles
// of a cell wind clockwise seen from above. Counts below 1 give an empty mesh, since a count of 0
// has no texture coordinates to give (0 / 0).
inline Mesh generatePlane(int cellsX, int cellsZ, float cellSize)
{
    std::vector<Vertex> vertices;
    std::vector<unsigned int> indices;
    if (cellsX < 1 || cellsZ < 1)
        return Mesh(vertices, indices);

    // Halved in floating point: 3 cells of 1 unit start at -1.5.
    vertices.reserve(static_cast<size_t>(cellsX + 1) * static_cast<size_t>(cellsZ + 1));
    indices.reserve(6 * static_cast<size_t>(cellsX) * static_cast<size_t>(cellsZ));

    const float offsetX = -(static_cast<float>(cellsX) * cellSize / 2.0f);
    const float offsetZ = -(static_cast<float>(cellsZ) * cellSize / 2.0f);

    for (int i = 0; i <= cellsX; ++i) {
        for (int j = 0; j <= cellsZ; ++j) {
            Vertex vertex{};
            vertex.position = glm::vec3(static_cast<float>(i) * cellSize + offsetX, 0.0f,
                                        static_cast<float>(j) * cellSize + offsetZ);
            vertex.normal = glm::vec3(0.0f, 1.0f, 0.0f);
            vertex.texCoords = glm::vec2(static_cast<float>(i) / static_cast<float>(cellsX),
                                         static_cast<float>(j) / static_cast<float>(cellsZ));
            vertex.tangent = glm::vec3(1.0f, 0.0f, 0.0f);
            vertex.bitangent = glm::vec3(0.0f, 0.0f, 1.0f);
            vertices.push_back(vertex);
        }
    }

    for (int k = 0; k < cellsX; ++k) {
        for (int l = 0; l < cellsZ; ++l) {
            const int c00 = k * (cellsZ + 1) + l;
            const int c01 = c00 + 1;
            const int c10 = (k + 1) * (cellsZ + 1) + l;
            const int c11 = c10 + 1;
            for (int corner : {c00, c10, c01, c01, c10, c11})
                indices.push_back(static_cast<unsigned int>(corner));
        }
    }

    return Mesh(vertices, indices);
}

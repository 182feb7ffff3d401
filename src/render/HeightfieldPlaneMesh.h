// generateHeightfieldPlane: the grid plane with every vertex raised by a sample of a float height
// array, and a tangent frame worked out from the raised surface cell by cell.
#pragma once

#include "render/Mesh.h"
#include "render/PlaneGrid.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cstddef>
#include <vector>

// heights is row-major, W = heightsResolution.x samples per row and H = heightsResolution.y rows;
// it is only read. Vertices, texture coordinates and indices are those of PlaneGrid; counts below 1
// give an empty mesh.
inline Mesh generateHeightfieldPlane(int cellsX, int cellsZ, float cellSize, const float* heights,
                                     glm::vec2 heightsResolution, float heightScale)
{
    const PlaneGrid grid(cellsX, cellsZ, cellSize);
    std::vector<Vertex> vertices = grid.Vertices();
    std::vector<unsigned int> indices = grid.Indices();

    const float sampleWidth = heightsResolution.x;
    const float sampleHeight = heightsResolution.y;
    const int columns = static_cast<int>(sampleWidth);
    const int rows = static_cast<int>(sampleHeight);
    // With no samples to read the surface stays flat.
    if (heights != nullptr && columns >= 1 && rows >= 1) {
        for (Vertex& vertex : vertices) {
            // u = 1 and v = 1 would name column W and row H, one past the samples: the last vertex
            // column and row take the last sample column and row instead. The index is formed in
            // integers, which stay exact where a float would round.
            const int column = std::min(static_cast<int>(vertex.texCoords.x * sampleWidth), columns - 1);
            const int row = std::min(static_cast<int>(vertex.texCoords.y * sampleHeight), rows - 1);
            vertex.position.y =
                heights[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)] *
                heightScale;
        }
    }

    // The tangent and bitangent of one triangle (k0, k1, k2) from its edges and texture deltas.
    auto partialFrame = [&vertices](unsigned int k0, unsigned int k1, unsigned int k2, glm::vec3& tangent,
                                    glm::vec3& bitangent) {
        const glm::vec3 e1 = vertices[k1].position - vertices[k0].position;
        const glm::vec3 e2 = vertices[k2].position - vertices[k0].position;
        const glm::vec2 duv1 = vertices[k1].texCoords - vertices[k0].texCoords;
        const glm::vec2 duv2 = vertices[k2].texCoords - vertices[k0].texCoords;
        const float f = 1.0f / (duv1.x * duv2.y - duv2.x * duv1.y);
        tangent = f * (duv2.y * e1 - duv1.y * e2);
        bitangent = f * (-duv2.x * e1 + duv1.x * e2);
    };

    // Cells in index order: later cells overwrite shared corners, so each vertex keeps the frame of
    // the last cell that touches it.
    grid.ForEachCell([&](const PlaneGrid::Cell& cell) {
        glm::vec3 t1;
        glm::vec3 b1;
        glm::vec3 t2;
        glm::vec3 b2;
        partialFrame(cell.c00, cell.c10, cell.c01, t1, b1);
        partialFrame(cell.c00, cell.c01, cell.c11, t2, b2);
        const glm::vec3 tangent = glm::normalize(t1 + t2);
        const glm::vec3 bitangent = glm::normalize(b1 + b2);
        // Not normalised again: shorter than 1 where the cell rises along both axes.
        const glm::vec3 normal = glm::cross(bitangent, tangent);
        for (unsigned int corner : {cell.c00, cell.c10, cell.c01, cell.c11}) {
            vertices[corner].normal = normal;
            vertices[corner].tangent = tangent;
            vertices[corner].bitangent = bitangent;
        }
    });

    return Mesh(vertices, indices);
}

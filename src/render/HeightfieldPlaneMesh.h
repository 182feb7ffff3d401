// generateHeightfieldPlane: the grid plane with every vertex raised by a sample of a float height
// array, and a tangent frame worked out from the raised surface cell by cell.
#pragma once

#include "render/Mesh.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cstddef>
#include <vector>

// heights is row-major, W = heightsResolution.x samples per row and H = heightsResolution.y rows;
// it is only read. Vertices, texture coordinates and indices are those of generatePlane.
inline Mesh generateHeightfieldPlane(int cellsX, int cellsZ, float cellSize, const float* heights,
                                     glm::vec2 heightsResolution, float heightScale)
{
    std::vector<Vertex> vertices;
    std::vector<unsigned int> indices;
    // As for generatePlane, counts below 1 have no texture coordinates to give.
    if (cellsX < 1 || cellsZ < 1)
        return Mesh(vertices, indices);
    vertices.reserve(static_cast<size_t>(cellsX + 1) * static_cast<size_t>(cellsZ + 1));
    indices.reserve(6 * static_cast<size_t>(cellsX) * static_cast<size_t>(cellsZ));

    const float offsetX = -(static_cast<float>(cellsX) * cellSize / 2.0f);
    const float offsetZ = -(static_cast<float>(cellsZ) * cellSize / 2.0f);
    const float sampleWidth = heightsResolution.x;
    const float sampleHeight = heightsResolution.y;
    const int columns = static_cast<int>(sampleWidth);
    const int rows = static_cast<int>(sampleHeight);
    // With no samples to read the surface stays flat.
    const bool sampled = heights != nullptr && columns >= 1 && rows >= 1;

    for (int i = 0; i <= cellsX; ++i) {
        for (int j = 0; j <= cellsZ; ++j) {
            const float u = static_cast<float>(i) / static_cast<float>(cellsX);
            const float v = static_cast<float>(j) / static_cast<float>(cellsZ);
            float y = 0.0f;
            if (sampled) {
                // u = 1 and v = 1 would name column W and row H, one past the samples: the last
                // vertex column and row take the last sample column and row instead. The index is
                // formed in integers, which stay exact where a float would round.
                const int column = std::min(static_cast<int>(u * sampleWidth), columns - 1);
                const int row = std::min(static_cast<int>(v * sampleHeight), rows - 1);
                y = heights[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)] *
                    heightScale;
            }
            Vertex vertex{};
            vertex.position = glm::vec3(static_cast<float>(i) * cellSize + offsetX, y,
                                        static_cast<float>(j) * cellSize + offsetZ);
            vertex.texCoords = glm::vec2(u, v);
            vertices.push_back(vertex);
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

    for (int k = 0; k < cellsX; ++k) {
        for (int l = 0; l < cellsZ; ++l) {
            const unsigned int c00 = static_cast<unsigned int>(k * (cellsZ + 1) + l);
            const unsigned int c01 = c00 + 1;
            const unsigned int c10 = static_cast<unsigned int>((k + 1) * (cellsZ + 1) + l);
            const unsigned int c11 = c10 + 1;

            glm::vec3 t1;
            glm::vec3 b1;
            glm::vec3 t2;
            glm::vec3 b2;
            partialFrame(c00, c10, c01, t1, b1);
            partialFrame(c00, c01, c11, t2, b2);
            const glm::vec3 tangent = glm::normalize(t1 + t2);
            const glm::vec3 bitangent = glm::normalize(b1 + b2);
            // Not normalised again: shorter than 1 where the cell rises along both axes.
            const glm::vec3 normal = glm::cross(bitangent, tangent);

            // Later cells overwrite shared corners, so each vertex keeps its last cell's frame.
            for (unsigned int corner : {c00, c10, c01, c11}) {
                vertices[corner].normal = normal;
                vertices[corner].tangent = tangent;
                vertices[corner].bitangent = bitangent;
            }
            for (unsigned int corner : {c00, c10, c01, c01, c10, c11})
                indices.push_back(corner);
        }
    }

    return Mesh(vertices, indices);
}

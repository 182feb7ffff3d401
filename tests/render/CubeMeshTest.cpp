// generateCube: its corners, and every triangle winding outwards along its face's axis.
#include "render/CubeMesh.h"

#include "render/GpuReadback.h"

#include "support/GlContext.h"

#include <string>
#include <vector>

using CubeMeshTest = GlTest;

TEST_F(CubeMeshTest, EightCornersAndTwelveOutwardTriangles)
{
    Mesh cube = generateCube();
    std::vector<Vertex> vertices = uploadedVertices(cube);
    std::vector<unsigned int> indices = uploadedIndices(cube);
    ASSERT_EQ(vertices.size(), 8u);
    ASSERT_EQ(indices.size(), 36u);

    for (size_t k = 0; k < 8; ++k) {
        SCOPED_TRACE("corner " + std::to_string(k));
        const glm::vec3 expected((k == 2 || k == 3 || k >= 6) ? 0.5f : -0.5f, k % 2 == 0 ? 0.5f : -0.5f,
                                 k >= 4 ? 0.5f : -0.5f);
        EXPECT_EQ(vertices[k].position, expected);
        // Positions only: the other fields are zero.
        EXPECT_EQ(vertices[k].normal, glm::vec3(0.0f));
        EXPECT_EQ(vertices[k].texCoords, glm::vec2(0.0f));
        EXPECT_EQ(vertices[k].tangent, glm::vec3(0.0f));
        EXPECT_EQ(vertices[k].bitangent, glm::vec3(0.0f));
    }

    // Faces in order z = -0.5, x = 0.5, z = 0.5, x = -0.5, y = 0.5, y = -0.5, two triangles each.
    const glm::vec3 outward[6] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (size_t t = 0; t < 12; ++t) {
        SCOPED_TRACE("triangle " + std::to_string(t));
        const glm::vec3& a = vertices[indices[3 * t]].position;
        const glm::vec3& b = vertices[indices[3 * t + 1]].position;
        const glm::vec3& c = vertices[indices[3 * t + 2]].position;
        const glm::vec3 normal = glm::normalize(glm::cross(b - a, c - a));
        EXPECT_EQ(normal, outward[t / 2]);
        // All three corners lie on the face.
        const glm::vec3 axis = outward[t / 2];
        for (const glm::vec3* corner : {&a, &b, &c})
            EXPECT_FLOAT_EQ(glm::dot(*corner, axis), 0.5f);
    }
}

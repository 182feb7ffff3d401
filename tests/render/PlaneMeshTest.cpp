// generatePlane: what reaches the GPU is PlaneGrid's vertices and indices, byte for byte, from the
// smallest grid to the terrain's 512 x 512 plane, and a grid it cannot build is an empty mesh.
#include "render/PlaneMesh.h"

#include "render/GpuReadback.h"

#include "support/GlContext.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

bool sameBytes(const std::vector<Vertex>& a, const std::vector<Vertex>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vertex)) == 0;
}

using PlaneMeshTest = GlTest;

} // namespace

TEST_F(PlaneMeshTest, UploadsTheGridsVerticesAndIndicesByteForByte)
{
    struct Case {
        int cellsX;
        int cellsZ;
        float cellSize;
    } cases[] = {{1, 1, 1.0f}, {3, 1, 1.0f}, {3, 2, 0.5f}, {512, 512, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cellsX) + " x " + std::to_string(c.cellsZ));
        const PlaneGrid grid(c.cellsX, c.cellsZ, c.cellSize);
        const std::vector<Vertex> vertices = grid.Vertices();
        const std::vector<unsigned int> indices = grid.Indices();
        ASSERT_FALSE(vertices.empty());

        Mesh mesh = generatePlane(c.cellsX, c.cellsZ, c.cellSize);
        EXPECT_TRUE(sameBytes(uploadedVertices(mesh), vertices));
        EXPECT_EQ(uploadedIndices(mesh), indices);
        EXPECT_TRUE(sameBytes(mesh.vertices, vertices)) << "the copy the mesh keeps";
        EXPECT_EQ(mesh.indices, indices);
    }
}

// A count of 0 would divide 0 by 0 in the texture coordinates: such a grid is empty instead.
TEST_F(PlaneMeshTest, CountsBelowOneGiveAnEmptyMesh)
{
    const int counts[][2] = {{0, 4}, {4, 0}, {-1, 3}, {0, 0}};
    for (const auto& count : counts) {
        SCOPED_TRACE(std::to_string(count[0]) + " x " + std::to_string(count[1]));
        Mesh mesh = generatePlane(count[0], count[1], 1.0f);
        EXPECT_TRUE(mesh.vertices.empty());
        EXPECT_TRUE(mesh.indices.empty());
        EXPECT_NE(mesh.VAO, 0u);
        EXPECT_TRUE(uploadedVertices(mesh).empty());
    }
}

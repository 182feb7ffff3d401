// PlaneGrid, without GL: the worked small grids, the terrain's 512 x 512 plane and its winding, where
// each cell lies and where its indices start, and the counts it cannot build from.
#include "render/PlaneGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Expected position and texture coordinates of one vertex, without the frame, which
// expectUpFacingFrame checks separately.
struct Corner {
    glm::vec3 position;
    glm::vec2 texCoords;
};

// Every grid vertex carries the same frame: normal +Y, tangent +X and bitangent +Z.
void expectUpFacingFrame(const Vertex& vertex)
{
    EXPECT_EQ(vertex.normal, glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(vertex.tangent, glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(vertex.bitangent, glm::vec3(0.0f, 0.0f, 1.0f));
}

// The right-hand normal of triangle t over its index order.
glm::vec3 windingNormal(const std::vector<Vertex>& vertices, const std::vector<unsigned int>& indices, size_t t)
{
    const glm::vec3& a = vertices[indices[3 * t]].position;
    const glm::vec3& b = vertices[indices[3 * t + 1]].position;
    const glm::vec3& c = vertices[indices[3 * t + 2]].position;
    // For the 1 x 1 grid's first triangle 0, 2, 1: b - a = (1, 0, 0), c - a = (0, 0, 1), and their
    // cross product is (0, -1, 0), so a negative y means the triangle winds clockwise seen from
    // +Y.
    return glm::cross(b - a, c - a);
}

} // namespace

TEST(PlaneGridTest, SmallGridsGiveTheirWorkedVerticesAndIndices)
{
    struct Case {
        const char* name;
        int cellsX;
        int cellsZ;
        std::vector<Corner> vertices;
        std::vector<unsigned int> indices;
    } cases[] = {
        {"1 x 1",
         1,
         1,
         {{{-0.5f, 0.0f, -0.5f}, {0.0f, 0.0f}},
          {{-0.5f, 0.0f, 0.5f}, {0.0f, 1.0f}},
          {{0.5f, 0.0f, -0.5f}, {1.0f, 0.0f}},
          {{0.5f, 0.0f, 0.5f}, {1.0f, 1.0f}}},
         {0, 2, 1, 1, 2, 3}},
        {"2 x 1",
         2,
         1,
         {{{-1.0f, 0.0f, -0.5f}, {0.0f, 0.0f}},
          {{-1.0f, 0.0f, 0.5f}, {0.0f, 1.0f}},
          {{0.0f, 0.0f, -0.5f}, {0.5f, 0.0f}},
          {{0.0f, 0.0f, 0.5f}, {0.5f, 1.0f}},
          {{1.0f, 0.0f, -0.5f}, {1.0f, 0.0f}},
          {{1.0f, 0.0f, 0.5f}, {1.0f, 1.0f}}},
         {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5}},
        // Halved in floating point: the columns start at -1.5, not at -1.
        {"3 x 1",
         3,
         1,
         {{{-1.5f, 0.0f, -0.5f}, {0.0f, 0.0f}},
          {{-1.5f, 0.0f, 0.5f}, {0.0f, 1.0f}},
          {{-0.5f, 0.0f, -0.5f}, {1.0f / 3.0f, 0.0f}},
          {{-0.5f, 0.0f, 0.5f}, {1.0f / 3.0f, 1.0f}},
          {{0.5f, 0.0f, -0.5f}, {2.0f / 3.0f, 0.0f}},
          {{0.5f, 0.0f, 0.5f}, {2.0f / 3.0f, 1.0f}},
          {{1.5f, 0.0f, -0.5f}, {1.0f, 0.0f}},
          {{1.5f, 0.0f, 0.5f}, {1.0f, 1.0f}}},
         {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5, 4, 6, 5, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlaneGrid grid(c.cellsX, c.cellsZ, 1.0f);
        const std::vector<Vertex> vertices = grid.Vertices();
        ASSERT_EQ(vertices.size(), c.vertices.size());
        EXPECT_EQ(grid.GetVertexCount(), c.vertices.size());
        // The cases list vertices column by column: vertex k * (cellsZ + 1) + l lies on grid line
        // k along x and l along z, so in the 2 x 1 grid vertex 2 is (0, 0, -0.5) with u = 1 / 2.
        for (size_t v = 0; v < vertices.size(); ++v) {
            SCOPED_TRACE("vertex " + std::to_string(v));
            EXPECT_EQ(vertices[v].position, c.vertices[v].position);
            EXPECT_EQ(vertices[v].texCoords, c.vertices[v].texCoords);
            expectUpFacingFrame(vertices[v]);
        }
        // Each cell adds its corners as c00, c10, c01, c01, c10, c11; the 2 x 1 grid's second cell
        // has corners 2, 3, 4, 5 and so gives 2, 4, 3, 3, 4, 5.
        EXPECT_EQ(grid.Indices(), c.indices);
        EXPECT_EQ(grid.GetIndexCount(), c.indices.size());
    }
}

TEST(PlaneGridTest, TerrainPlaneSpansItsChunkAndWindsClockwiseFromAbove)
{
    // 512 cells of 0.1 per side span 51.2 units, from -25.6 to 25.6.
    const PlaneGrid grid(512, 512, 0.1f);
    const std::vector<Vertex> vertices = grid.Vertices();
    const std::vector<unsigned int> indices = grid.Indices();
    // 513 * 513 = 263169 vertices of 56 bytes make 14737464 bytes, and 512 * 512 cells of six
    // 4-byte indices make 6291456 bytes.
    ASSERT_EQ(vertices.size() * sizeof(Vertex), 14737464u);
    ASSERT_EQ(indices.size() * sizeof(unsigned int), 6291456u);

    EXPECT_EQ(vertices.front().position, glm::vec3(-25.6f, 0.0f, -25.6f));
    EXPECT_EQ(vertices.front().texCoords, glm::vec2(0.0f, 0.0f));
    // The far corner is checked within a tolerance, since 0.1 has no exact float value and 512
    // steps of it need not land exactly on 25.6.
    EXPECT_NEAR(vertices.back().position.x, 25.6f, 1e-5f);
    EXPECT_NEAR(vertices.back().position.z, 25.6f, 1e-5f);
    EXPECT_EQ(vertices.back().texCoords, glm::vec2(1.0f, 1.0f));
    // Vertex numbers run column by column: 256 * 513 + 256 = 131584, the middle vertex.
    ASSERT_EQ(grid.VertexNumber(256, 256), 131584u);
    const Vertex& centre = vertices[131584];
    EXPECT_NEAR(centre.position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.position.z, 0.0f, 1e-5f);
    EXPECT_EQ(centre.texCoords, glm::vec2(0.5f, 0.5f));

    unsigned int largest = 0;
    size_t upward = 0;
    for (size_t t = 0; t < indices.size() / 3; ++t) {
        largest = std::max({largest, indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]});
        if (windingNormal(vertices, indices, t).y >= 0.0f)
            ++upward;
    }
    // 263168 = 513 * 513 - 1: the indices reach the last vertex and no further.
    EXPECT_EQ(largest, 263168u);
    EXPECT_EQ(upward, 0u) << "triangles must wind clockwise seen from +Y";
    // Three samples stand for the frame here rather than all 263169 vertices.
    for (const Vertex& vertex : {vertices.front(), centre, vertices.back()})
        expectUpFacingFrame(vertex);
}

// What the terrain's patches read off the grid, against the vertex and index lists themselves: a
// cell's corners lie on its grid lines, and its six indices start at its first index, the cells
// visited in index order.
TEST(PlaneGridTest, EachCellKnowsItsCornersAndFirstIndex)
{
    // Different counts per side, so swapping k and l, or x and z, would put corners on the wrong
    // lines.
    const PlaneGrid grid(4, 3, 0.3f);
    const std::vector<Vertex> vertices = grid.Vertices();
    const std::vector<unsigned int> indices = grid.Indices();
    std::vector<PlaneGrid::Cell> visited;
    // ForEachCell should visit 4 * 3 = 12 cells; their order is checked below against FirstIndex.
    grid.ForEachCell([&visited](const PlaneGrid::Cell& cell) { visited.push_back(cell); });
    ASSERT_EQ(visited.size(), 12u);

    for (int k = 0; k < 4; ++k) {
        for (int l = 0; l < 3; ++l) {
            SCOPED_TRACE("cell " + std::to_string(k) + ", " + std::to_string(l));
            const PlaneGrid::Cell cell = grid.CellAt(k, l);
            // The digits in c00, c01, c10 and c11 give the step along x, then along z, from the
            // cell's own grid lines.
            EXPECT_EQ(vertices[cell.c00].position, glm::vec3(grid.LineX(k), 0.0f, grid.LineZ(l)));
            EXPECT_EQ(vertices[cell.c01].position, glm::vec3(grid.LineX(k), 0.0f, grid.LineZ(l + 1)));
            EXPECT_EQ(vertices[cell.c10].position, glm::vec3(grid.LineX(k + 1), 0.0f, grid.LineZ(l)));
            EXPECT_EQ(vertices[cell.c11].position, glm::vec3(grid.LineX(k + 1), 0.0f, grid.LineZ(l + 1)));
            EXPECT_EQ(vertices[cell.c00].position, grid.Position(k, l));
            EXPECT_EQ(vertices[cell.c00].texCoords, grid.TexCoords(k, l));

            // FirstIndex counts indices, six per cell, so first / indicesPerCell is the cell's
            // place in visit order, used at the end of the loop.
            const size_t first = grid.FirstIndex(k, l);
            ASSERT_LE(first + PlaneGrid::indicesPerCell, indices.size());
            const std::vector<unsigned int> own(indices.begin() + static_cast<std::ptrdiff_t>(first),
                                                indices.begin() + static_cast<std::ptrdiff_t>(first) +
                                                    PlaneGrid::indicesPerCell);
            const auto triangles = cell.Triangles();
            // The six indices starting at first must be exactly the cell's own two triangles.
            EXPECT_EQ(own, std::vector<unsigned int>(triangles.begin(), triangles.end()));
            EXPECT_EQ(visited[first / PlaneGrid::indicesPerCell].c00, cell.c00);
        }
    }
}

// A count of 0 would divide 0 by 0 in the texture coordinates: such a grid has nothing.
TEST(PlaneGridTest, CountsBelowOneMakeNoGrid)
{
    // Zero or negative on either side, and zero on both.
    const int counts[][2] = {{0, 4}, {4, 0}, {-1, 3}, {0, 0}};
    for (const auto& count : counts) {
        SCOPED_TRACE(std::to_string(count[0]) + " x " + std::to_string(count[1]));
        const PlaneGrid grid(count[0], count[1], 1.0f);
        EXPECT_TRUE(grid.IsEmpty());
        EXPECT_EQ(grid.GetVertexCount(), 0u);
        EXPECT_EQ(grid.GetIndexCount(), 0u);
        EXPECT_TRUE(grid.Vertices().empty());
        EXPECT_TRUE(grid.Indices().empty());
        // ForEachCell must call back nothing on an empty grid.
        int cells = 0;
        grid.ForEachCell([&cells](const PlaneGrid::Cell&) { ++cells; });
        EXPECT_EQ(cells, 0);
    }
}

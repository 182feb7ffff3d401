// generateHeightfieldPlane: heights taken from the samples, the worked tangent frames, agreement
// with the flat plane, and the last vertex column and row kept inside the sample array.
#include "render/HeightfieldPlaneMesh.h"

#include "render/GpuReadback.h"
#include "render/PlaneMesh.h"

#include "support/GlContext.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

void expectNear(const glm::vec3& actual, const glm::vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

// Grid point (i, j) of a mesh with cellsZ cells along z.
const Vertex& at(const std::vector<Vertex>& vertices, int cellsZ, int i, int j)
{
    return vertices[static_cast<size_t>(i * (cellsZ + 1) + j)];
}

using HeightfieldPlaneMeshTest = GlTest;

} // namespace

TEST_F(HeightfieldPlaneMeshTest, FlatSamplesMatchThePlaneWithAnUpFacingFrame)
{
    const std::vector<float> noise = {0.7f, -1.2f, 3.5f, 0.25f, 9.0f, -4.0f};
    const std::vector<float> zeros(6, 0.0f);
    struct Case {
        const char* name;
        const std::vector<float>* heights;
        float scale;
    } cases[] = {{"scale 0", &noise, 0.0f}, {"samples 0", &zeros, 3.0f}};
    Mesh plane = generatePlane(3, 2, 0.5f);
    std::vector<Vertex> flat = uploadedVertices(plane);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh = generateHeightfieldPlane(3, 2, 0.5f, c.heights->data(), glm::vec2(3.0f, 2.0f), c.scale);
        std::vector<Vertex> vertices = uploadedVertices(mesh);
        ASSERT_EQ(vertices.size(), flat.size());
        for (size_t v = 0; v < vertices.size(); ++v) {
            SCOPED_TRACE("vertex " + std::to_string(v));
            EXPECT_EQ(vertices[v].position, flat[v].position);
            EXPECT_EQ(vertices[v].texCoords, flat[v].texCoords);
            expectNear(vertices[v].normal, glm::vec3(0.0f, 1.0f, 0.0f));
            expectNear(vertices[v].tangent, glm::vec3(1.0f, 0.0f, 0.0f));
            expectNear(vertices[v].bitangent, glm::vec3(0.0f, 0.0f, 1.0f));
        }
        EXPECT_EQ(uploadedIndices(mesh), uploadedIndices(plane));
    }
}

// The raised far corner of cell (0, 0) tilts its frame towards -x only.
TEST_F(HeightfieldPlaneMeshTest, RaisedFarCornerGivesTheWorkedFrame)
{
    const float heights[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Mesh mesh = generateHeightfieldPlane(2, 2, 1.0f, heights, glm::vec2(2.0f, 2.0f), 1.0f);
    std::vector<Vertex> vertices = uploadedVertices(mesh);
    ASSERT_EQ(vertices.size(), 9u);
    EXPECT_EQ(at(vertices, 2, 1, 1).position, glm::vec3(0.0f, 1.0f, 0.0f));
    const Vertex& corner = at(vertices, 2, 0, 0);
    EXPECT_EQ(corner.position, glm::vec3(-1.0f, 0.0f, -1.0f));
    const float root5 = std::sqrt(5.0f);
    expectNear(corner.tangent, glm::vec3(2.0f, 1.0f, 0.0f) / root5);
    expectNear(corner.bitangent, glm::vec3(0.0f, 0.0f, 1.0f));
    expectNear(corner.normal, glm::vec3(-1.0f, 2.0f, 0.0f) / root5);
}

// One cell whose four samples are its corners' heights; slopes of one cell size per step.
TEST_F(HeightfieldPlaneMeshTest, SlopesGiveTheirFramesAndNormalLengths)
{
    const float root2 = std::sqrt(2.0f);
    struct Case {
        const char* name;
        float heights[4]; // row-major: (column 0, row 0), (1, 0), (0, 1), (1, 1)
        glm::vec3 tangent;
        glm::vec3 bitangent;
        glm::vec3 normal;
    } cases[] = {
        {"rising along x and z", {0.0f, 1.0f, 1.0f, 2.0f}, glm::vec3(1, 1, 0) / root2, glm::vec3(0, 1, 1) / root2,
         glm::vec3(-1, 1, -1) / 2.0f},
        {"rising along x only", {0.0f, 1.0f, 0.0f, 1.0f}, glm::vec3(1, 1, 0) / root2, glm::vec3(0, 0, 1),
         glm::vec3(-1, 1, 0) / root2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh = generateHeightfieldPlane(1, 1, 1.0f, c.heights, glm::vec2(2.0f, 2.0f), 1.0f);
        std::vector<Vertex> vertices = uploadedVertices(mesh);
        ASSERT_EQ(vertices.size(), 4u);
        // Every corner of the one cell shares its frame.
        for (const Vertex& vertex : vertices) {
            expectNear(vertex.tangent, c.tangent);
            expectNear(vertex.bitangent, c.bitangent);
            expectNear(vertex.normal, c.normal);
        }
        EXPECT_NEAR(glm::length(vertices[0].normal), glm::length(c.normal), 1e-6f);
    }
}

// u = 1 and v = 1 would name column W and row H: column W of a row is the next row's first sample,
// and row H lies past the array. The last column and row take the last samples instead.
TEST_F(HeightfieldPlaneMeshTest, LastColumnAndRowStayInsideTheSamples)
{
    // Exactly W x H = 2 x 2 samples on the heap, so that a read past them is a real overrun.
    std::vector<float> heights = {1.0f, 2.0f, 3.0f, 4.0f};
    Mesh mesh = generateHeightfieldPlane(2, 2, 1.0f, heights.data(), glm::vec2(2.0f, 2.0f), 10.0f);
    std::vector<Vertex> vertices = uploadedVertices(mesh);
    ASSERT_EQ(vertices.size(), 9u);
    struct Expected {
        int i;
        int j;
        float y;
    } expected[] = {{0, 0, 10.0f}, {1, 0, 20.0f}, {2, 0, 20.0f}, {0, 1, 30.0f}, {1, 1, 40.0f},
                    {2, 1, 40.0f}, {0, 2, 30.0f}, {1, 2, 40.0f}, {2, 2, 40.0f}};
    for (const Expected& e : expected)
        EXPECT_EQ(at(vertices, 2, e.i, e.j).position.y, e.y) << "grid point (" << e.i << ", " << e.j << ")";
}

// Frames are not averaged: the last cell that touches a vertex wins.
TEST_F(HeightfieldPlaneMeshTest, SharedVerticesKeepTheFrameOfTheirLastCell)
{
    // Cell (0, 0) is flat; cell (1, 0) rises along x. Grid point (1, 0) belongs to both.
    const float heights[6] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    Mesh mesh = generateHeightfieldPlane(2, 1, 1.0f, heights, glm::vec2(3.0f, 2.0f), 1.0f);
    std::vector<Vertex> vertices = uploadedVertices(mesh);
    const float root2 = std::sqrt(2.0f);
    expectNear(at(vertices, 1, 0, 0).normal, glm::vec3(0.0f, 1.0f, 0.0f));
    expectNear(at(vertices, 1, 1, 0).normal, glm::vec3(-1.0f, 1.0f, 0.0f) / root2);
    expectNear(at(vertices, 1, 2, 1).normal, glm::vec3(-1.0f, 1.0f, 0.0f) / root2);
}

// Inputs it cannot build from: counts below 1 give an empty mesh, and no samples a flat one.
TEST_F(HeightfieldPlaneMeshTest, UnusableInputsGiveAnEmptyOrFlatMesh)
{
    const float heights[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Mesh none = generateHeightfieldPlane(0, 3, 1.0f, heights, glm::vec2(2.0f, 2.0f), 1.0f);
    EXPECT_TRUE(uploadedVertices(none).empty());
    EXPECT_TRUE(uploadedIndices(none).empty());

    struct Case {
        const char* name;
        const float* samples;
        glm::vec2 resolution;
    } cases[] = {{"null samples", nullptr, glm::vec2(2.0f, 2.0f)}, {"zero resolution", heights, glm::vec2(0.0f, 2.0f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh = generateHeightfieldPlane(2, 2, 1.0f, c.samples, c.resolution, 1.0f);
        std::vector<Vertex> vertices = uploadedVertices(mesh);
        ASSERT_EQ(vertices.size(), 9u);
        for (const Vertex& vertex : vertices)
            EXPECT_EQ(vertex.position.y, 0.0f);
    }
}

// Model: import failures, the geometry that reaches the GPU from small OBJ and Collada files, the
// warning for meshes without texture coordinates, and the order of the node walk.
#include "render/Model.h"

#include "render/GpuReadback.h"

#include "support/GlContext.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"

#include <string>
#include <vector>

namespace {

const std::string kWarning = "WARNING::ASSIMP:: MODEL WITHOUT UV COORDINATES -> TANGENT AND BITANGENT ARE = 0\n";

// One quad in the z = 0 plane whose texture coordinates follow x and y: u = (x + 1) / 2, v = (y + 1) / 4.
const char* kTexturedQuad = R"(v -1 -1 0
v 1 -1 0
v 1 1 0
v -1 1 0
vt 0 0
vt 1 0
vt 1 0.5
vt 0 0.5
f 1/1 2/2 3/3 4/4
)";

const char* kBareTriangle = R"(v 0 0 0
v 2 0 0
v 0 2 0
f 1 2 3
)";

// Lines get no normals from the importer, and so no tangents either, although they have coordinates.
const char* kTexturedLines = R"(v 0 0 0
v 1 0 0
v 0 1 0
vt 0 0
vt 1 0
vt 0 1
l 1/1 2/2 3/3
)";

// A Collada triangle whose first corner lies at (x, 0, 0).
std::string colladaGeometry(const std::string& id, int x)
{
    std::string p = std::to_string(x) + " 0 0 " + std::to_string(x + 1) + " 0 0 " + std::to_string(x) + " 1 0";
    return R"(<geometry id=")" + id + R"("><mesh>
  <source id=")" + id + R"(-p"><float_array id=")" + id + R"(-a" count="9">)" + p + R"(</float_array>
    <technique_common><accessor source="#)" + id + R"(-a" count="3" stride="3">
      <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
    </accessor></technique_common></source>
  <vertices id=")" + id + R"(-v"><input semantic="POSITION" source="#)" + id + R"(-p"/></vertices>
  <triangles count="1"><input semantic="VERTEX" source="#)" + id + R"(-v" offset="0"/><p>0 1 2</p></triangles>
</mesh></geometry>
)";
}

std::string collada(const std::string& geometries, const std::string& nodes)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><unit name="meter" meter="1"/><up_axis>Y_UP</up_axis></asset>
<library_geometries>)" + geometries + R"(</library_geometries>
<library_visual_scenes><visual_scene id="scene">)" + nodes + R"(</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";
}

// root holds mesh 2, A holds meshes 0 and 1, B holds mesh 0; A and B move and turn their contents.
std::string nodeTree()
{
    return collada(colladaGeometry("g0", 0) + colladaGeometry("g1", 10) + colladaGeometry("g2", 20),
                   R"(<node id="root" name="root"><instance_geometry url="#g2"/>
  <node id="A" name="A"><translate>5 6 7</translate><rotate>0 0 1 90</rotate>
    <instance_geometry url="#g0"/><instance_geometry url="#g1"/>
    <node id="B" name="B"><translate>-3 0 0</translate><instance_geometry url="#g0"/></node>
  </node>
</node>)");
}

void expectNear(const glm::vec3& actual, const glm::vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

class ModelTest : public GlTest {
protected:
    TempDir dir;
};

} // namespace

TEST_F(ModelTest, ImportFailuresWriteOneLineAndLeaveTheModelEmpty)
{
    struct Case {
        const char* name;
        std::string path;
        bool exactLine; // an incomplete scene comes with an empty error text
    } cases[] = {
        {"missing file", dir.path("missing.obj"), false},
        {"incomplete scene", dir.write("empty.dae", collada("", R"(<node id="root" name="root"/>)")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StdoutCapture out;
        Model model(c.path);
        std::string text = out.text();
        ASSERT_EQ(text.rfind("ERROR::ASSIMP:: ", 0), 0u) << text;
        EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line: " << text;
        if (c.exactLine) {
            EXPECT_EQ(text, "ERROR::ASSIMP:: \n");
        }
        EXPECT_TRUE(model.meshes.empty());
        model.Draw();
    }
}

TEST_F(ModelTest, TexturedObjArrivesTriangulatedWithFlippedVAndATangentFrame)
{
    StdoutCapture out;
    Model model(dir.write("quad.obj", kTexturedQuad));
    EXPECT_EQ(out.text(), "");
    ASSERT_EQ(model.meshes.size(), 1u);

    std::vector<Vertex> vertices = uploadedVertices(model.meshes[0]);
    std::vector<unsigned int> indices = uploadedIndices(model.meshes[0]);
    ASSERT_EQ(vertices.size(), 4u) << "identical vertices are joined";
    ASSERT_EQ(indices.size(), 6u) << "the quad is two triangles";
    for (unsigned int index : indices)
        EXPECT_LT(index, 4u);
    for (const Vertex& vertex : vertices) {
        SCOPED_TRACE("vertex at " + std::to_string(vertex.position.x) + ", " + std::to_string(vertex.position.y));
        const float u = (vertex.position.x + 1.0f) / 2.0f;
        const float v = (vertex.position.y + 1.0f) / 4.0f;
        EXPECT_FLOAT_EQ(vertex.texCoords.x, u);
        EXPECT_FLOAT_EQ(vertex.texCoords.y, 1.0f - v) << "V must arrive flipped";
        expectNear(vertex.normal, glm::vec3(0.0f, 0.0f, 1.0f));
        // u grows along +x; the flipped v grows along -y.
        expectNear(vertex.tangent, glm::vec3(1.0f, 0.0f, 0.0f));
        expectNear(vertex.bitangent, glm::vec3(0.0f, -1.0f, 0.0f));
    }
}

TEST_F(ModelTest, MeshWithoutTexCoordsWarnsOncePerVertexAndZeroesItsFrame)
{
    StdoutCapture out;
    Model model(dir.write("bare.obj", kBareTriangle));
    EXPECT_EQ(out.text(), kWarning + kWarning + kWarning);
    ASSERT_EQ(model.meshes.size(), 1u);
    std::vector<Vertex> vertices = uploadedVertices(model.meshes[0]);
    ASSERT_EQ(vertices.size(), 3u);
    for (const Vertex& vertex : vertices) {
        EXPECT_EQ(vertex.texCoords, glm::vec2(0.0f));
        EXPECT_EQ(vertex.tangent, glm::vec3(0.0f));
        EXPECT_EQ(vertex.bitangent, glm::vec3(0.0f));
        expectNear(vertex.normal, glm::vec3(0.0f, 0.0f, 1.0f));
    }
}

// Neither normals nor tangents exist for lines: those fields are zero, nothing is read past them.
TEST_F(ModelTest, MeshWithoutNormalsOrTangentsGetsZeroVectors)
{
    StdoutCapture out;
    Model model(dir.write("lines.obj", kTexturedLines));
    EXPECT_EQ(out.text(), "") << "texture coordinates are present, so there is nothing to warn of";
    ASSERT_EQ(model.meshes.size(), 1u);
    std::vector<Vertex> vertices = uploadedVertices(model.meshes[0]);
    ASSERT_EQ(vertices.size(), 3u);
    for (const Vertex& vertex : vertices) {
        EXPECT_EQ(vertex.normal, glm::vec3(0.0f));
        EXPECT_EQ(vertex.tangent, glm::vec3(0.0f));
        EXPECT_EQ(vertex.bitangent, glm::vec3(0.0f));
        EXPECT_FLOAT_EQ(vertex.texCoords.x, vertex.position.x);
        EXPECT_FLOAT_EQ(vertex.texCoords.y, 1.0f - vertex.position.y);
    }
}

TEST_F(ModelTest, NodeWalkIsDepthFirstWithSharedMeshesImportedTwiceAndUntransformed)
{
    StdoutCapture out;
    Model model(dir.write("tree.dae", nodeTree()));
    ASSERT_EQ(model.meshes.size(), 4u) << out.text();
    EXPECT_EQ(out.text().size(), 12 * kWarning.size()) << "four meshes of three vertices without coordinates";

    // Geometry g0 starts at x = 0, g1 at 10 and g2 at 20: the walk yields meshes 2, 0, 1, 0.
    const float firstCorner[4] = {20.0f, 0.0f, 10.0f, 0.0f};
    for (size_t m = 0; m < 4; ++m) {
        SCOPED_TRACE("mesh " + std::to_string(m));
        std::vector<Vertex> vertices = uploadedVertices(model.meshes[m]);
        ASSERT_EQ(vertices.size(), 3u);
        const float x = firstCorner[m];
        // The nodes' translations and rotation are not applied.
        std::vector<glm::vec3> positions;
        for (const Vertex& vertex : vertices)
            positions.push_back(vertex.position);
        std::vector<glm::vec3> expected = {{x, 0.0f, 0.0f}, {x + 1.0f, 0.0f, 0.0f}, {x, 1.0f, 0.0f}};
        EXPECT_EQ(positions, expected);
        EXPECT_EQ(uploadedIndices(model.meshes[m]), (std::vector<unsigned int>{0, 1, 2}));
    }
    EXPECT_NE(model.meshes[1].VAO, model.meshes[3].VAO) << "a mesh referenced twice gets its own GL objects";
    EXPECT_NE(model.meshes[1].VBO, model.meshes[3].VBO);
    EXPECT_NE(model.meshes[1].EBO, model.meshes[3].EBO);
    model.Draw();
}

// The two models, imported by the program's own Model: silently, with texture coordinates on every
// vertex, every triangle wound counter-clockwise around its normal, and the car standing on y = 0
// at the size and heading the driving and the camera expect.
#include "render/Model.h"

#include "support/GlContext.h"
#include "support/StdoutCapture.h"
#include "support/TestPaths.h"

#include <glm/glm.hpp>

#include <cmath>
#include <memory>
#include <string>

namespace {

std::string modelPath(const std::string& name) { return testAssetsDir().string() + "/models/" + name; }

struct Bounds {
    glm::vec3 lo{1e9f};
    glm::vec3 hi{-1e9f};
};

Bounds boundsOf(const Model& model)
{
    Bounds b;
    for (const Mesh& mesh : model.meshes)
        for (const Vertex& v : mesh.vertices) {
            b.lo = glm::min(b.lo, v.position);
            b.hi = glm::max(b.hi, v.position);
        }
    return b;
}

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class ModelFixture : public GlTest {
protected:
    std::unique_ptr<Model> load(const std::string& name)
    {
        StdoutCapture out;
        auto model = std::make_unique<Model>(modelPath(name));
        EXPECT_EQ(out.text(), "") << name;
        return model;
    }
};

class ModelAssetsTest : public ModelFixture, public ::testing::WithParamInterface<const char*> {};
class CarModelTest : public ModelFixture {};
class CubeModelTest : public ModelFixture {};

} // namespace

// Back faces are culled on the car, so a triangle wound against its normal would vanish; flat
// shading needs the normal the triangle's own; the atlas is addressed inside 0..1.
TEST_P(ModelAssetsTest, ImportsSilentlyWithSoundTrianglesAndCoordinates)
{
    std::unique_ptr<Model> model = load(GetParam());
    ASSERT_FALSE(model->meshes.empty());
    for (size_t m = 0; m < model->meshes.size(); ++m) {
        const Mesh& mesh = model->meshes[m];
        ASSERT_FALSE(mesh.indices.empty()) << "mesh " << m;
        ASSERT_EQ(mesh.indices.size() % 3, 0u) << "mesh " << m;
        for (const Vertex& v : mesh.vertices) {
            bool inAtlas = v.texCoords.x >= 0.0f && v.texCoords.x <= 1.0f && v.texCoords.y >= 0.0f &&
                           v.texCoords.y <= 1.0f;
            ASSERT_TRUE(inAtlas) << "mesh " << m << ": (" << v.texCoords.x << ", " << v.texCoords.y << ")";
            ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f) << "mesh " << m;
            ASSERT_TRUE(finite(v.tangent) && finite(v.bitangent)) << "mesh " << m;
        }
        for (size_t i = 0; i < mesh.indices.size(); i += 3) {
            const Vertex& a = mesh.vertices[mesh.indices[i]];
            const Vertex& b = mesh.vertices[mesh.indices[i + 1]];
            const Vertex& c = mesh.vertices[mesh.indices[i + 2]];
            glm::vec3 wound = glm::cross(b.position - a.position, c.position - a.position);
            ASSERT_GT(glm::length(wound), 0.0f) << "degenerate triangle in mesh " << m;
            glm::vec3 facing = glm::normalize(wound);
            for (const Vertex* v : {&a, &b, &c})
                ASSERT_GT(glm::dot(facing, v->normal), 0.99f)
                    << "mesh " << m << ", triangle " << i / 3 << ": winding or normal is off";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, ModelAssetsTest, ::testing::Values("car.obj", "cube.obj"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

TEST_F(CarModelTest, HasItsPartsAsSeparateMeshes)
{
    std::unique_ptr<Model> car = load("car.obj");
    // Body, cabin, windows, lights, trim and the four wheels.
    EXPECT_EQ(car->meshes.size(), 9u);
}

TEST_F(CarModelTest, StandsOnTheGroundAtCarSize)
{
    std::unique_ptr<Model> car = load("car.obj");
    Bounds b = boundsOf(*car);
    // The wheels touch y = 0 and nothing reaches below it.
    EXPECT_NEAR(b.lo.y, 0.0f, 1e-4f);
    EXPECT_NEAR(b.hi.y, 1.4f, 0.1f);
    EXPECT_NEAR(b.hi.x - b.lo.x, 2.0f, 0.15f);
    EXPECT_NEAR(b.hi.z - b.lo.z, 4.0f, 0.25f);
    // Centred on its own origin, where the car's transform places it.
    EXPECT_NEAR(b.lo.x + b.hi.x, 0.0f, 1e-3f);
    EXPECT_NEAR(b.lo.z + b.hi.z, 0.0f, 0.05f);
}

// The car drives along +z. Its bonnet is longer than its boot, so the roof stands behind the
// middle, and the lowest points (the tyres' contact) are at the wheels, fore and aft.
TEST_F(CarModelTest, FacesPlusZ)
{
    std::unique_ptr<Model> car = load("car.obj");
    float roofFront = -1e9f, roofBack = 1e9f;
    float groundFront = -1e9f, groundBack = 1e9f;
    for (const Mesh& mesh : car->meshes)
        for (const Vertex& v : mesh.vertices) {
            if (v.position.y > 1.3f) {
                roofFront = std::fmax(roofFront, v.position.z);
                roofBack = std::fmin(roofBack, v.position.z);
            }
            if (v.position.y < 1e-3f) {
                groundFront = std::fmax(groundFront, v.position.z);
                groundBack = std::fmin(groundBack, v.position.z);
            }
        }
    EXPECT_LT(roofFront, 0.2f);
    EXPECT_LT(roofBack, -0.8f);
    // Four contact points, two axles symmetric about the middle.
    EXPECT_GT(groundFront, 1.0f);
    EXPECT_NEAR(groundFront + groundBack, 0.0f, 1e-3f);
}

TEST_F(CubeModelTest, IsTheCubeFromMinusOneToOne)
{
    std::unique_ptr<Model> cube = load("cube.obj");
    ASSERT_EQ(cube->meshes.size(), 1u);
    const Mesh& mesh = cube->meshes[0];
    // Six faces of two triangles, each face with its own four corners.
    EXPECT_EQ(mesh.indices.size(), 36u);
    EXPECT_EQ(mesh.vertices.size(), 24u);
    for (const Vertex& v : mesh.vertices) {
        EXPECT_EQ(std::fabs(v.position.x), 1.0f);
        EXPECT_EQ(std::fabs(v.position.y), 1.0f);
        EXPECT_EQ(std::fabs(v.position.z), 1.0f);
        // Outward normals: each points along the axis of the face the corner belongs to.
        EXPECT_NEAR(glm::dot(v.normal, v.position), 1.0f, 1e-6f);
    }
}

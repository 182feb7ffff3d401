// Materials: the uniforms read back from a linked program that declares them all, and the textures
// bound on each unit, with and without maps.
#include "render/Material.h"

#include "support/GlContext.h"
#include "support/TempDir.h"

#include <string>
#include <type_traits>
#include <vector>

namespace {

// A vertex stage that only passes the position through, so that the fragment stages link into a
// program.
const char* kVertex = R"(#version 410 core
layout(location = 0) in vec3 aPosition;
void main() { gl_Position = vec4(aPosition, 1.0); }
)";

// Every uniform is read, so that none is dropped by the compiler.
const char* kFragment = R"(#version 410 core
struct Surface {
    vec3 diffuseColor;
    sampler2D diffuseMap;
    vec3 specularColor;
    sampler2D specularMap;
    float shininess;
    vec2 tiling;
    bool normalMapping;
    sampler2D normalMap;
    float normalWeight;
    bool heightMapping;
    sampler2D heightMap;
    vec2 heightMapResolution;
    float heightWeight;
};
uniform Surface material;
uniform sampler2D diffuseMap;
uniform samplerCube cubeMap;
out vec4 FragColor;
void main()
{
    vec2 uv = gl_FragCoord.xy * material.tiling / material.heightMapResolution;
    vec4 maps = texture(material.diffuseMap, uv) + texture(material.specularMap, uv)
              + texture(material.normalMap, uv) + texture(material.heightMap, uv)
              + texture(diffuseMap, uv) + texture(cubeMap, vec3(uv, 1.0));
    float flags = (material.normalMapping ? 1.0 : 0.0) + (material.heightMapping ? 1.0 : 0.0);
    FragColor = vec4(material.diffuseColor + material.specularColor, 1.0) * maps
              * material.shininess * material.normalWeight * material.heightWeight * flags;
}
)";

// Only the diffuse colour: the other names are not in this program.
const char* kSparseFragment = R"(#version 410 core
struct Surface { vec3 diffuseColor; };
uniform Surface material;
out vec4 FragColor;
void main() { FragColor = vec4(material.diffuseColor, 1.0); }
)";

// The four units a BasicMaterial's maps go to, in the order diffuse, specular, normal, height, as
// the test of every map checks them.
const GLenum kUnits[4] = {GL_TEXTURE0, GL_TEXTURE1, GL_TEXTURE2, GL_TEXTURE3};

// Builds one program that declares every uniform a material may send, plus six 2D textures and one
// cube map. SetUp leaves a known state, so each test can tell what Apply changed and what it left
// alone.
class MaterialTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        shader.use();
        glGenTextures(4, maps);
        glGenTextures(2, spare);
        glGenTextures(1, &cube);
        // A texture name takes its target at its first bind, so this fixes cube as a cube map
        // before any test binds it on a unit.
        glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        // A known earlier state: junk in every uniform that a material might leave alone, one spare
        // texture on units 0 to 3, and unit 6 active.
        for (GLenum unit : kUnits) {
            glActiveTexture(unit);
            glBindTexture(GL_TEXTURE_2D, spare[0]);
        }
        // Unit 6 is outside the units materials use, so a material that selects a unit shows up as
        // a change here.
        glActiveTexture(GL_TEXTURE6);
        // 9 is a unit that no material here uses, so a sampler still reading 9 was not set by
        // Apply.
        for (const char* sampler : {"material.diffuseMap", "material.specularMap", "material.normalMap",
                                    "material.heightMap", "diffuseMap", "cubeMap"})
            shader.setInt(sampler, 9);
        shader.setVec2("material.heightMapResolution", glm::vec2(-7.0f, -8.0f));
        shader.setFloat("material.heightWeight", -9.0f);
    }

    // Unbinds both targets on the four units and resets the active unit and program before
    // deleting the names, so the next test starts only from what SetUp sets.
    void TearDown() override
    {
        for (GLenum unit : kUnits) {
            glActiveTexture(unit);
            glBindTexture(GL_TEXTURE_2D, 0);
            glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        glUseProgram(0);
        glDeleteTextures(4, maps);
        glDeleteTextures(2, spare);
        glDeleteTextures(1, &cube);
        shader.destroy();
        GlTest::TearDown();
    }

    // The value starts at -100 so a query that writes nothing (for example at location -1, where
    // GL raises an error and leaves the buffer) reads as -100 rather than a plausible number.
    int uniformInt(const char* name)
    {
        int value = -100;
        glGetUniformiv(shader.ID, glGetUniformLocation(shader.ID, name), &value);
        return value;
    }
    glm::vec3 uniformVec(const char* name)
    {
        float value[3] = {-100.0f, -100.0f, -100.0f};
        glGetUniformfv(shader.ID, glGetUniformLocation(shader.ID, name), value);
        return glm::vec3(value[0], value[1], value[2]);
    }
    // Reads through the three-float buffer so a float, vec2 or vec3 uniform all fit, and keeps the
    // first component.
    float uniformFloat(const char* name) { return uniformVec(name).x; }

    // Every active uniform's value, every unit's 2D and cube-map binding and the active unit, as
    // one list of numbers that two calls can compare.
    std::vector<float> programAndUnitState()
    {
        std::vector<float> state;
        GLint count = 0;
        glGetProgramiv(shader.ID, GL_ACTIVE_UNIFORMS, &count);
        // Each uniform adds exactly four floats, whatever its type: a float or vec3 leaves the
        // remaining slots at -100, and samplers and bools are read as floats. Two snapshots
        // therefore line up slot by slot as long as the program is the same.
        for (GLint i = 0; i < count; ++i) {
            char name[128] = {};
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(shader.ID, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
            GLint location = glGetUniformLocation(shader.ID, name);
            float values[4] = {-100.0f, -100.0f, -100.0f, -100.0f};
            glGetUniformfv(shader.ID, location, values);
            state.insert(state.end(), values, values + 4);
        }
        for (GLenum unit : kUnits) {
            state.push_back(static_cast<float>(bound(unit, GL_TEXTURE_BINDING_2D)));
            state.push_back(static_cast<float>(bound(unit, GL_TEXTURE_BINDING_CUBE_MAP)));
        }
        state.push_back(static_cast<float>(activeUnit()));
        return state;
    }

    // Saves and restores the active unit around the query, so inspecting a unit never changes the
    // active-unit state that the tests check.
    static GLint bound(GLenum unit, GLenum binding)
    {
        GLint previous = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &previous);
        glActiveTexture(unit);
        GLint name = -1;
        glGetIntegerv(binding, &name);
        glActiveTexture(static_cast<GLenum>(previous));
        return name;
    }
    static GLint activeUnit()
    {
        GLint unit = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
        return unit;
    }

    // Members are built before SetUp runs, so the program makes sure of the context itself.
    static Shader build(const TempDir& dir, const char* fragment)
    {
        sharedGlWindow();
        return Shader(dir.write("m.vert", kVertex).c_str(), dir.write("m.frag", fragment).c_str());
    }

    TempDir dir;
    // dir is declared before shader, so it is already constructed when build writes the shader
    // files into it.
    Shader shader = build(dir, kFragment);
    unsigned int maps[4] = {};
    unsigned int spare[2] = {};
    unsigned int cube = 0;
};

} // namespace

// The base is a material of its own: constructible, destroyed as itself, with Apply its only
// virtual operation.
static_assert(std::is_default_constructible_v<Material> && std::is_destructible_v<Material>);
static_assert(!std::has_virtual_destructor_v<Material>);

TEST_F(MaterialTest, PlainMaterialSetsNothingAndBindsNothing)
{
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    // Both values differ from BasicMaterial's defaults (diffuse colour 1.0, normal mapping 0), so
    // the BasicMaterial Apply below must change the snapshot.
    shader.setVec3("material.diffuseColor", glm::vec3(0.3f, 0.6f, 0.9f));
    shader.setInt("material.normalMapping", 1);
    std::vector<float> before = programAndUnitState();

    Material plain;
    plain.Apply(shader);
    EXPECT_EQ(programAndUnitState(), before);

    // The same snapshot does see a material that sets something.
    BasicMaterial basic;
    basic.Apply(shader);
    EXPECT_NE(programAndUnitState(), before);
    // A BasicMaterial without maps leaves the active unit alone, so unit 2 is still active and
    // this clears the cube map bound at the start.
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

TEST_F(MaterialTest, FreshBasicMaterialSendsItsDefaultsAndBindsNothing)
{
    BasicMaterial material;
    material.Apply(shader);

    EXPECT_EQ(uniformVec("material.diffuseColor"), glm::vec3(1.0f));
    EXPECT_EQ(uniformVec("material.specularColor"), glm::vec3(0.5f));
    EXPECT_FLOAT_EQ(uniformFloat("material.shininess"), 32.0f);
    // The vec2 is read through the vec3 helper; the third slot stays -100 and is dropped.
    EXPECT_EQ(glm::vec2(uniformVec("material.tiling")), glm::vec2(1.0f));
    EXPECT_EQ(uniformInt("material.normalMapping"), 0);
    EXPECT_FLOAT_EQ(uniformFloat("material.normalWeight"), 2.0f);
    EXPECT_EQ(uniformInt("material.heightMapping"), 0);
    // Absent maps leave their samplers, the height block and every unit as they were.
    for (const char* sampler : {"material.diffuseMap", "material.specularMap", "material.normalMap",
                                "material.heightMap"})
        EXPECT_EQ(uniformInt(sampler), 9) << sampler;
    EXPECT_EQ(glm::vec2(uniformVec("material.heightMapResolution")), glm::vec2(-7.0f, -8.0f));
    EXPECT_FLOAT_EQ(uniformFloat("material.heightWeight"), -9.0f);
    EXPECT_EQ(activeUnit(), GL_TEXTURE6);
    for (GLenum unit : kUnits)
        EXPECT_EQ(bound(unit, GL_TEXTURE_BINDING_2D), static_cast<GLint>(spare[0]));
}

TEST_F(MaterialTest, EveryMapGoesToItsUnitThroughTheBaseClass)
{
    BasicMaterial basic;
    basic.diffuseColor = glm::vec3(0.1f, 0.2f, 0.3f);
    basic.specularColor = glm::vec3(0.4f, 0.5f, 0.6f);
    basic.shininess = 20.0f;
    basic.tiling = glm::vec2(5.0f, 6.0f);
    basic.normalWeight = 1.5f;
    basic.heightWeight = 3.0f;
    basic.heightMapResolution = glm::vec2(512.0f, 256.0f);
    basic.diffuseMap = maps[0];
    basic.specularMap = maps[1];
    basic.normalMap = maps[2];
    basic.heightMap = maps[3];
    // Applied through a Material reference, so the call reaches BasicMaterial's override by
    // virtual dispatch.
    Material& material = basic;
    material.Apply(shader);

    EXPECT_EQ(uniformVec("material.diffuseColor"), glm::vec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(uniformVec("material.specularColor"), glm::vec3(0.4f, 0.5f, 0.6f));
    EXPECT_FLOAT_EQ(uniformFloat("material.shininess"), 20.0f);
    EXPECT_EQ(glm::vec2(uniformVec("material.tiling")), glm::vec2(5.0f, 6.0f));
    EXPECT_EQ(uniformInt("material.normalMapping"), 1);
    EXPECT_FLOAT_EQ(uniformFloat("material.normalWeight"), 1.5f);
    EXPECT_EQ(uniformInt("material.heightMapping"), 1);
    EXPECT_EQ(glm::vec2(uniformVec("material.heightMapResolution")), glm::vec2(512.0f, 256.0f));
    EXPECT_FLOAT_EQ(uniformFloat("material.heightWeight"), 3.0f);
    const char* samplers[4] = {"material.diffuseMap", "material.specularMap", "material.normalMap",
                               "material.heightMap"};
    // Sampler i must name unit i, and unit GL_TEXTURE0 + i must hold maps[i].
    for (int unit = 0; unit < 4; ++unit) {
        EXPECT_EQ(uniformInt(samplers[unit]), unit);
        EXPECT_EQ(bound(kUnits[unit], GL_TEXTURE_BINDING_2D), static_cast<GLint>(maps[unit])) << samplers[unit];
    }
    EXPECT_EQ(activeUnit(), GL_TEXTURE3) << "the last unit selected stays active";
}

// The terrain swaps the height map per chunk on one material.
TEST_F(MaterialTest, HeightMapChangesRebindUnitThreeAndItsAbsenceKeepsTheLastValues)
{
    BasicMaterial material;
    material.heightMapResolution = glm::vec2(512.0f, 512.0f);
    material.heightMap = maps[0];
    material.Apply(shader);
    material.heightMap = maps[1];
    material.heightWeight = 4.0f;
    material.Apply(shader);
    EXPECT_EQ(bound(GL_TEXTURE3, GL_TEXTURE_BINDING_2D), static_cast<GLint>(maps[1]));
    EXPECT_FLOAT_EQ(uniformFloat("material.heightWeight"), 4.0f);

    // A height map of 0 counts as absent: the new weight and resolution must not be sent, so the
    // values from the second Apply stay.
    material.heightMap = 0;
    material.heightWeight = 1.0f;
    material.heightMapResolution = glm::vec2(1.0f, 1.0f);
    // Unit 6 is selected so that the check at the end shows Apply selected no unit while the
    // height map was absent.
    glActiveTexture(GL_TEXTURE6);
    material.Apply(shader);
    EXPECT_EQ(uniformInt("material.heightMapping"), 0);
    EXPECT_FLOAT_EQ(uniformFloat("material.heightWeight"), 4.0f);
    EXPECT_EQ(glm::vec2(uniformVec("material.heightMapResolution")), glm::vec2(512.0f, 512.0f));
    EXPECT_EQ(bound(GL_TEXTURE3, GL_TEXTURE_BINDING_2D), static_cast<GLint>(maps[1]));
    EXPECT_EQ(activeUnit(), GL_TEXTURE6);
}

TEST_F(MaterialTest, ParticleAndSkyboxMaterialsUseUnitZeroOnlyWithATexture)
{
    struct Case {
        const char* name;
        const char* sampler;
        GLenum binding;
    } cases[] = {{"particle", "diffuseMap", GL_TEXTURE_BINDING_2D}, {"sky box", "cubeMap", GL_TEXTURE_BINDING_CUBE_MAP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool particle = c.binding == GL_TEXTURE_BINDING_2D;
        ParticleMaterial flakes;
        SkyboxMaterial sky;
        // Only one of the two materials is applied per case, though both get the texture below.
        Material& material = particle ? static_cast<Material&>(flakes) : static_cast<Material&>(sky);
        GLint before = bound(GL_TEXTURE0, c.binding);

        glActiveTexture(GL_TEXTURE6);
        material.Apply(shader);
        EXPECT_EQ(uniformInt(c.sampler), 9) << "a material without texture must set nothing";
        EXPECT_EQ(activeUnit(), GL_TEXTURE6);
        EXPECT_EQ(bound(GL_TEXTURE0, c.binding), before);

        // The particle takes a 2D texture and the sky box the cube map, matching the binding
        // target each case checks.
        unsigned int texture = particle ? maps[0] : cube;
        flakes.diffuseMap = texture;
        sky.cubeMap = texture;
        material.Apply(shader);
        EXPECT_EQ(uniformInt(c.sampler), 0);
        EXPECT_EQ(activeUnit(), GL_TEXTURE0);
        EXPECT_EQ(bound(GL_TEXTURE0, c.binding), static_cast<GLint>(texture));
    }
}

// One material serves programs that declare only some of its uniforms.
TEST_F(MaterialTest, UniformsMissingFromTheProgramAreIgnored)
{
    Shader sparse = build(dir, kSparseFragment);
    sparse.use();
    BasicMaterial material;
    material.diffuseColor = glm::vec3(0.25f, 0.5f, 0.75f);
    material.normalMap = maps[2];
    material.heightMap = maps[3];
    material.Apply(sparse);
    float colour[3] = {};
    glGetUniformfv(sparse.ID, glGetUniformLocation(sparse.ID, "material.diffuseColor"), colour);
    EXPECT_EQ(glm::vec3(colour[0], colour[1], colour[2]), glm::vec3(0.25f, 0.5f, 0.75f));
    // The material also has normal and height maps whose uniforms this program lacks; sending to
    // their -1 locations must raise no GL error.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glUseProgram(0);
    sparse.destroy();
}

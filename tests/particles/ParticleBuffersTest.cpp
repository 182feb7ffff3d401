// ParticleSystem on the GPU: the buffers and attribute layout read back from GL, the partial uploads
// of a frame, the state a draw leaves behind, and the release of its objects.
#include "particles/ParticleSystem.h"

#include "render/Shader.h"
#include "support/GlContext.h"
#include "support/TestPaths.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Only gives Update a point to measure flake distances from; the buffer checks here compare whole
// arrays, so they do not depend on the order the flakes end up in.
const glm::vec3 kCamera(0.0f, 2.0f, 25.0f);

// Primitives that reach the rasteriser during one call: two triangles per drawn flake.
template <typename F>
GLuint primitivesDuring(F&& draw)
{
    // The query counts the primitives generated between begin and end, so 300 living flakes drawn
    // as a two-triangle quad give 600 and an empty pool gives 0.
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    draw();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint result = 0;
    // Asking for GL_QUERY_RESULT waits until the result is available, so the count covers all of
    // the draw's work.
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &result);
    // Deleted at once so repeated calls leave no query objects behind.
    glDeleteQueries(1, &query);
    return result;
}

// Reads one integer piece of GL state, such as a binding or a blend factor, for comparison with an
// expected enum or object name.
GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Reads count bytes starting at offset, and leaves buffer bound to GL_ARRAY_BUFFER, which the size
// query in the upload test relies on.
std::vector<unsigned char> bufferBytes(unsigned int buffer, size_t offset, size_t count)
{
    std::vector<unsigned char> bytes(count);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(count), bytes.data());
    return bytes;
}

// Copies count bytes of host memory, so CPU arrays and read-backs compare byte for byte as vectors
// of equal length.
std::vector<unsigned char> bytesOf(const void* data, size_t count)
{
    const unsigned char* first = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(first, first + count);
}

class ParticleBuffersTest : public GlTest {
protected:
    // The GL context must exist before the ParticleSystem is built, because its constructor
    // creates the vertex array and the buffers.
    void SetUp() override
    {
        GlTest::SetUp();
        system = std::make_unique<ParticleSystem>();
        const std::filesystem::path shaders = testAssetsDir() / "shaders";
        // The particle shader is loaded here because Draw binds no program of its own and draws
        // with the one the caller made current.
        program = std::make_unique<Shader>((shaders / "particle.vert").string().c_str(),
                                           (shaders / "particle.frag").string().c_str());
    }
    void TearDown() override
    {
        // A test that already called freeBuffers sets freed, so the same names are not deleted a
        // second time.
        if (!freed)
            system->freeBuffers();
        // The state a Draw changes goes back to the context defaults (no program, no vertex array
        // or array buffer, blend factors ONE/ZERO, no depth test), so each test starts alike
        // whatever the previous one left.
        program->destroy();
        glUseProgram(0);
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBlendFunc(GL_ONE, GL_ZERO);
        glDisable(GL_DEPTH_TEST);
        GlTest::TearDown();
    }

    std::unique_ptr<ParticleSystem> system;
    bool freed = false;
    std::unique_ptr<Shader> program;
};

struct BufferCase {
    const char* name;
    // A pointer to member lets one loop read each buffer name off the system through
    // (*system).*buffer.
    unsigned int ParticleSystem::*buffer;
    GLint size;
    GLint usage;
};

TEST_F(ParticleBuffersTest, BuffersAreSizedForThePoolWithTheQuadUploadedOnce)
{
    // Sizes follow from four corners of three floats (4 × 12 = 48) and from the 100000-entry pool:
    // 12, 16 and 4 bytes per flake give 1200000, 1600000 and 400000. The quad never changes, so it
    // is static; the per-flake buffers are refilled by each draw, so they are stream.
    const BufferCase cases[] = {
        {"quad", &ParticleSystem::quadVBO, 48, GL_STATIC_DRAW},
        {"positions", &ParticleSystem::positionVBO, 1200000, GL_STREAM_DRAW},
        {"colours", &ParticleSystem::colorVBO, 1600000, GL_STREAM_DRAW},
        {"sizes", &ParticleSystem::sizeVBO, 400000, GL_STREAM_DRAW},
    };
    for (const BufferCase& c : cases) {
        unsigned int name = (*system).*c.buffer;
        ASSERT_TRUE(glIsBuffer(name)) << c.name;
        glBindBuffer(GL_ARRAY_BUFFER, name);
        GLint size = 0;
        GLint usage = 0;
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
        EXPECT_EQ(size, c.size) << c.name;
        EXPECT_EQ(usage, c.usage) << c.name;
    }
    // The quad storage holds particleQuadVertices byte for byte.
    EXPECT_EQ(bufferBytes(system->quadVBO, 0, 48), bytesOf(particleQuadVertices, 48));
    const float corners[12] = {-0.5f, -0.5f, 0.0f, 0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 0.0f, -0.5f, 0.5f, 0.0f};
    // Those twelve floats are the corners of a unit square centred on the origin in the z = 0
    // plane, taken anticlockwise from the lower left.
    EXPECT_EQ(std::memcmp(particleQuadVertices, corners, sizeof(corners)), 0);
}

struct AttributeCase {
    // location is the shader attribute index; stride is in bytes; divisor 0 advances per vertex, 1
    // per instance.
    GLuint location;
    unsigned int ParticleSystem::*buffer;
    GLint components;
    GLint stride;
    GLint divisor;
};

TEST_F(ParticleBuffersTest, VertexArrayRecordsCornerAndInstanceAttributes)
{
    // What the constructor leaves bound.
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), 0);
    // The array buffer binding is not part of vertex array state, so it stays on the last buffer
    // the constructor set up, the sizes.
    EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(system->sizeVBO));
    ASSERT_TRUE(glIsVertexArray(system->VAO));

    // Location 0 holds the quad corners per vertex; 1 to 3 hold position, colour and size per
    // instance, each tightly packed (3, 4 and 1 floats give strides 12, 16 and 4).
    const AttributeCase cases[] = {
        {0, &ParticleSystem::quadVBO, 3, 12, 0},
        {1, &ParticleSystem::positionVBO, 3, 12, 1},
        {2, &ParticleSystem::colorVBO, 4, 16, 1},
        {3, &ParticleSystem::sizeVBO, 1, 4, 1},
    };
    // Attribute queries read the bound vertex array, so it must be the system's.
    glBindVertexArray(system->VAO);
    for (const AttributeCase& c : cases) {
        auto attribute = [&](GLenum name) {
            GLint value = -1;
            glGetVertexAttribiv(c.location, name, &value);
            return value;
        };
        EXPECT_EQ(attribute(GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE) << c.location;
        EXPECT_EQ(attribute(GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING), static_cast<GLint>((*system).*c.buffer))
            << c.location;
        EXPECT_EQ(attribute(GL_VERTEX_ATTRIB_ARRAY_SIZE), c.components) << c.location;
        EXPECT_EQ(attribute(GL_VERTEX_ATTRIB_ARRAY_TYPE), GL_FLOAT) << c.location;
        EXPECT_EQ(attribute(GL_VERTEX_ATTRIB_ARRAY_NORMALIZED), GL_FALSE) << c.location;
        EXPECT_EQ(attribute(GL_VERTEX_ATTRIB_ARRAY_STRIDE), c.stride) << c.location;
        EXPECT_EQ(attribute(GL_VERTEX_ATTRIB_ARRAY_DIVISOR), c.divisor) << c.location;
        // Preset to a non-null value so a query that writes nothing fails; each attribute is
        // expected to start at byte 0 of its own buffer.
        void* offset = reinterpret_cast<void*>(1);
        glGetVertexAttribPointerv(c.location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
        EXPECT_EQ(offset, nullptr) << c.location;
    }
    // Location 4 stays disabled, so exactly four arrays feed the shader.
    GLint fifth = -1;
    glGetVertexAttribiv(4, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &fifth);
    EXPECT_EQ(fifth, GL_FALSE);
}

// poolBytes is the whole storage; uploadedBytes is what the living flakes fill.
struct UploadCase {
    const char* name;
    unsigned int buffer;
    size_t poolBytes;
    size_t uploadedBytes;
    const void* data;
};

TEST_F(ParticleBuffersTest, DrawUploadsOnlyTheLivingFlakesIntoTheWholePoolStorage)
{
    // One step of exactly the spawn interval makes one burst of 300 flakes.
    system->Update(0.2f, kCamera);
    ASSERT_EQ(system->positions.size(), 300u);
    // 300 flakes × 12, 16 and 4 bytes give 3600, 4800 and 1200 uploaded bytes.
    const UploadCase cases[] = {
        {"positions", system->positionVBO, 1200000, 3600, system->positions.data()},
        {"colours", system->colorVBO, 1600000, 4800, system->colors.data()},
        {"sizes", system->sizeVBO, 400000, 1200, system->sizes.data()},
    };
    // A marker over the whole storage shows what the uploads leave alone.
    for (const UploadCase& c : cases) {
        std::vector<unsigned char> marker(c.poolBytes, 0xAB);
        glBindBuffer(GL_ARRAY_BUFFER, c.buffer);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(marker.size()), marker.data());
    }

    // Draw uses whatever program is current.
    program->use();
    EXPECT_EQ(primitivesDuring([&] { system->Draw(); }), 600u) << "300 instances of a two-triangle fan";

    for (const UploadCase& c : cases) {
        EXPECT_EQ(bufferBytes(c.buffer, 0, c.uploadedBytes), bytesOf(c.data, c.uploadedBytes)) << c.name;
        // The 64 bytes right after the living part still hold the marker, so the upload stops at
        // the living count.
        EXPECT_EQ(bufferBytes(c.buffer, c.uploadedBytes, 64), std::vector<unsigned char>(64, 0xAB)) << c.name;
        GLint size = 0;
        // Reads the buffer that bufferBytes left bound, which is c.buffer.
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        // The storage keeps the pool size instead of being re-specified at the uploaded size.
        EXPECT_EQ(size, static_cast<GLint>(c.poolBytes)) << c.name << " is not reallocated";
    }
}

// The state a caller has set before Draw; burst says whether the system has living flakes.
struct DrawStateCase {
    bool burst;
    GLboolean depthWritesBefore;
    bool blendBefore;
    bool depthTestBefore;
};

TEST_F(ParticleBuffersTest, DrawLeavesDepthWritesOnBlendingOffAndItsOwnBindings)
{
    // Each before-state is tried both on and off, with and without flakes, so a Draw that kept or
    // flipped a setting fails at least one row.
    const DrawStateCase cases[] = {
        {false, GL_FALSE, true, true},
        {false, GL_TRUE, false, false},
        {true, GL_FALSE, true, false},
        {true, GL_TRUE, false, true},
    };
    // A foreign vertex array and a foreign array buffer are bound before each draw, to show Draw
    // binds its own.
    GLuint otherVertexArray = 0;
    glGenVertexArrays(1, &otherVertexArray);
    for (const DrawStateCase& c : cases) {
        // A fresh system per row; its GL objects are released with freeBuffers at the end of the
        // row.
        ParticleSystem snow;
        if (c.burst)
            snow.Update(0.2f, kCamera);
        // Without an Update no flake lives, and the draw generates no primitives.
        const GLuint expectedPrimitives = c.burst ? 600u : 0u;

        program->use();
        glDepthMask(c.depthWritesBefore);
        c.blendBefore ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        c.depthTestBefore ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        // Reset to ONE/ZERO so the blend factors read afterwards can only come from Draw.
        glBlendFunc(GL_ONE, GL_ZERO);
        // Whatever the previous pass left bound.
        glBindVertexArray(otherVertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, snow.quadVBO);

        EXPECT_EQ(primitivesDuring([&] { snow.Draw(); }), expectedPrimitives) << "burst " << c.burst;

        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        // Depth writes are on after Draw whatever the caller had, blending is off, and the alpha
        // blend factors stay set.
        EXPECT_EQ(depthWrites, GL_TRUE);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), c.depthTestBefore ? GL_TRUE : GL_FALSE) << "the depth test is not Draw's";
        EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
        EXPECT_EQ(integer(GL_BLEND_SRC_ALPHA), GL_SRC_ALPHA);
        EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(integer(GL_BLEND_DST_ALPHA), GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), static_cast<GLint>(snow.VAO));
        EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(snow.sizeVBO));
        EXPECT_EQ(integer(GL_CURRENT_PROGRAM), static_cast<GLint>(program->ID)) << "Draw uses the caller's program";

        glBindVertexArray(0);
        snow.freeBuffers();
    }
    glDeleteVertexArrays(1, &otherVertexArray);
}

TEST_F(ParticleBuffersTest, FreeBuffersDeletesAllFiveObjectsAndKeepsTheNames)
{
    // The five names are copied before freeing, to check both the GL objects and the fields
    // afterwards.
    const unsigned int names[] = {system->VAO, system->quadVBO, system->positionVBO, system->colorVBO,
                                  system->sizeVBO};
    system->freeBuffers();
    // Stops TearDown from freeing the same names again.
    freed = true;

    EXPECT_FALSE(glIsVertexArray(names[0]));
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(glIsBuffer(names[i])) << "buffer " << i;
    const unsigned int after[] = {system->VAO, system->quadVBO, system->positionVBO, system->colorVBO,
                                  system->sizeVBO};
    // The fields still hold the deleted names; freeBuffers does not zero them.
    EXPECT_EQ(std::memcmp(names, after, sizeof(names)), 0);
}

TEST_F(ParticleBuffersTest, DestructorLeavesTheGlObjectsAlone)
{
    // Names copied out of a system that goes out of scope at the closing brace.
    unsigned int vertexArray = 0;
    unsigned int buffers[4] = {};
    {
        ParticleSystem snow;
        vertexArray = snow.VAO;
        buffers[0] = snow.quadVBO;
        buffers[1] = snow.positionVBO;
        buffers[2] = snow.colorVBO;
        buffers[3] = snow.sizeVBO;
    }
    // It may run after the context is gone, so only freeBuffers releases them.
    EXPECT_TRUE(glIsVertexArray(vertexArray));
    for (unsigned int buffer : buffers)
        EXPECT_TRUE(glIsBuffer(buffer));
    // The test deletes them itself, since the destructor does not.
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(4, buffers);
}

} // namespace

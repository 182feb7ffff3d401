// Vertex and Mesh: the upload and the attribute layout as a vertex shader receives them, drawing in
// index order, and ownership of the GL objects across moves.
#include "render/Mesh.h"

#include "render/GpuReadback.h"

#include "support/GlContext.h"

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Distinct values in every float, so that a swapped field or offset cannot read back equal.
std::vector<Vertex> numberedVertices(size_t count, float base)
{
    // Each float f of vertex v holds base + 100 * v + f, so with base 1 the sixth float of vertex
    // 2 is 1 + 200 + 5 = 206; f stays below 14, so no two floats in one list are equal.
    std::vector<Vertex> vertices(count);
    for (size_t v = 0; v < count; ++v) {
        float floats[14];
        for (int f = 0; f < 14; ++f)
            floats[f] = base + static_cast<float>(v) * 100.0f + static_cast<float>(f);
        // Copies the 14 floats over the whole record, which relies on Vertex being exactly 14
        // packed floats, the 56-byte stride the layout test checks.
        std::memcpy(&vertices[v], floats, sizeof(Vertex));
    }
    return vertices;
}

bool sameBytes(const std::vector<Vertex>& a, const std::vector<Vertex>& b)
{
    // Sizes are compared first, so memcmp never reads past the shorter list; as a byte comparison,
    // one float in the wrong field of any vertex makes the lists differ.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vertex)) == 0;
}

GLint integer(GLenum name)
{
    // Starts at -1 so that a query which writes nothing cannot pass for binding 0.
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

// A vertex-only program that hands its five inputs back through transform feedback, interleaved
// exactly like Vertex, so a draw shows which vertex records reached the shader and in which order.
class FeedbackProgram {
public:
    FeedbackProgram()
    {
        // The five inputs and outputs follow Vertex in order and size, 3 + 3 + 2 + 3 + 3 = 14
        // floats, so each captured record has the same 56 bytes as a Vertex.
        const char* source = R"(#version 410 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aTexCoords;
layout(location = 3) in vec3 aTangent;
layout(location = 4) in vec3 aBitangent;
out vec3 position;
out vec3 normal;
out vec2 texCoords;
out vec3 tangent;
out vec3 bitangent;
void main()
{
    position = aPosition;
    normal = aNormal;
    texCoords = aTexCoords;
    tangent = aTangent;
    bitangent = aBitangent;
    gl_Position = vec4(aPosition, 1.0);
}
)";
        unsigned int stage = glCreateShader(GL_VERTEX_SHADER);
        glShaderSource(stage, 1, &source, nullptr);
        glCompileShader(stage);
        program = glCreateProgram();
        glAttachShader(program, stage);
        const char* outputs[] = {"position", "normal", "texCoords", "tangent", "bitangent"};
        // Interleaved capture writes the five varyings back to back for each vertex in the listed
        // order, which lets capture() read the buffer straight into Vertex objects; the varyings
        // take effect only at the link that follows.
        glTransformFeedbackVaryings(program, 5, outputs, GL_INTERLEAVED_ATTRIBS);
        glLinkProgram(program);
        // The shader stays alive while attached to the program; deleting it here only releases
        // this handle.
        glDeleteShader(stage);
        glGenBuffers(1, &captured);
        glGenQueries(1, &query);
    }
    ~FeedbackProgram()
    {
        glDeleteQueries(1, &query);
        glDeleteBuffers(1, &captured);
        glDeleteProgram(program);
    }

    // Asserted before any capture, so a shader that fails to compile or link stops the test at its
    // cause rather than at the comparisons.
    bool linked() const
    {
        GLint status = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &status);
        return status == GL_TRUE;
    }

    // Runs mesh.Draw() and returns the vertex records it fed, in order; triangles counts primitives.
    std::vector<Vertex> capture(const Mesh& mesh, size_t maxVertices, GLuint& triangles)
    {
        return capture([&] { mesh.Draw(); }, maxVertices, triangles);
    }

    // The same for any draw call of a mesh.
    std::vector<Vertex> capture(const std::function<void()>& draw, size_t maxVertices, GLuint& triangles)
    {
        glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, captured);
        // Room for one record more than asked, so even maxVertices 0 gives a buffer of nonzero
        // size; the storage is reallocated on every capture.
        glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, static_cast<GLsizeiptr>((maxVertices + 1) * sizeof(Vertex)),
                     nullptr, GL_STATIC_READ);
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, captured);
        glUseProgram(program);
        // With rasterization discarded only the vertex stage runs, so nothing reaches a
        // framebuffer.
        glEnable(GL_RASTERIZER_DISCARD);
        // Counts the triangles actually written to the buffer, which tells the caller how many
        // records are valid.
        glBeginQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, query);
        glBeginTransformFeedback(GL_TRIANGLES);
        draw();
        glEndTransformFeedback();
        glEndQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN);
        glDisable(GL_RASTERIZER_DISCARD);
        glUseProgram(0);
        // Asking for GL_QUERY_RESULT waits until the draw has finished, so the count and the
        // buffer contents are complete when read.
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &triangles);
        // Every captured triangle writes three records: a draw of 9 indices gives triangles 3 and
        // 9 Vertex records.
        std::vector<Vertex> fed(3 * triangles);
        // Skipped when no triangle was written, so no read of zero bytes is made.
        if (!fed.empty())
            glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, static_cast<GLsizeiptr>(fed.size() * sizeof(Vertex)),
                               fed.data());
        // Clears both the indexed and the general binding so later tests see no leftover
        // transform-feedback buffer.
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
        glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, 0);
        return fed;
    }

private:
    unsigned int program = 0;
    unsigned int captured = 0;
    unsigned int query = 0;
};

using MeshTest = GlTest;

} // namespace

TEST_F(MeshTest, ConstructionTakesTheVectorsOverAndRecordsTheLayout)
{
    std::vector<Vertex> vertices = numberedVertices(4, 1.0f);
    std::vector<unsigned int> indices = {0, 2, 1, 1, 2, 3};
    const std::vector<Vertex> expectedVertices = vertices;
    const Vertex* vertexStorage = vertices.data();
    const unsigned int* indexStorage = indices.data();

    // The constructor is handed the lvalue vectors and takes their storage over: the checks below
    // expect the same data pointers inside the mesh and both arguments left empty, which is why
    // the expected copy was taken first.
    Mesh mesh(vertices, indices);

    EXPECT_EQ(mesh.vertices.data(), vertexStorage) << "the vertices were copied, not taken over";
    EXPECT_EQ(mesh.indices.data(), indexStorage) << "the indices were copied, not taken over";
    EXPECT_TRUE(vertices.empty());
    EXPECT_TRUE(indices.empty());
    // Construction must leave vertex array 0 and no array buffer bound, so it does not disturb
    // what the caller draws next.
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), 0);
    EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), 0);

    EXPECT_TRUE(sameBytes(uploadedVertices(mesh), expectedVertices));
    EXPECT_EQ(uploadedIndices(mesh), (std::vector<unsigned int>{0, 2, 1, 1, 2, 3}));
    for (unsigned int buffer : {mesh.VBO, mesh.EBO}) {
        // Binding through GL_COPY_READ_BUFFER leaves the array and element bindings untouched, so
        // reading the usage changes nothing the later checks read.
        glBindBuffer(GL_COPY_READ_BUFFER, buffer);
        GLint usage = 0;
        glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_USAGE, &usage);
        EXPECT_EQ(usage, GL_STATIC_DRAW);
    }
    glBindBuffer(GL_COPY_READ_BUFFER, 0);

    glBindVertexArray(mesh.VAO);
    // The element array binding is vertex-array state, so it can only be read after binding
    // mesh.VAO.
    EXPECT_EQ(integer(GL_ELEMENT_ARRAY_BUFFER_BINDING), static_cast<GLint>(mesh.EBO))
        << "the index buffer must stay recorded in the vertex array";
    const GLint components[5] = {3, 3, 2, 3, 3};
    // Byte offsets of position, normal, texCoords, tangent and bitangent: 3 floats are 12 bytes,
    // so normal starts at 12, texCoords at 24, and after its 2 floats tangent at 32 and bitangent
    // at 44.
    const size_t offsets[5] = {0, 12, 24, 32, 44};
    for (GLuint location = 0; location < 5; ++location) {
        SCOPED_TRACE("location " + std::to_string(location));
        auto attribute = [location](GLenum name) {
            GLint value = -1;
            glGetVertexAttribiv(location, name, &value);
            return value;
        };
        EXPECT_EQ(attribute(GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE);
        EXPECT_EQ(attribute(GL_VERTEX_ATTRIB_ARRAY_SIZE), components[location]);
        EXPECT_EQ(attribute(GL_VERTEX_ATTRIB_ARRAY_TYPE), GL_FLOAT);
        EXPECT_EQ(attribute(GL_VERTEX_ATTRIB_ARRAY_NORMALIZED), GL_FALSE);
        EXPECT_EQ(attribute(GL_VERTEX_ATTRIB_ARRAY_STRIDE), 56);
        EXPECT_EQ(attribute(GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING), static_cast<GLint>(mesh.VBO));
        void* pointer = nullptr;
        glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        // With a buffer bound, the attribute pointer is a byte offset into that buffer, so it is
        // compared as a number.
        EXPECT_EQ(reinterpret_cast<size_t>(pointer), offsets[location]);
    }
    GLint sixth = -1;
    // Location 5 must stay disabled, so the layout records no more than the five inputs.
    glGetVertexAttribiv(5, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &sixth);
    EXPECT_EQ(sixth, GL_FALSE);
    glBindVertexArray(0);
}

// Drawn through its own vertex array after other bindings changed, in index order, and unchanged
// by drawing, as the terrain draws its one plane once per chunk.
TEST_F(MeshTest, DrawFeedsEveryIndexInOrderAndUnbindsItsVertexArray)
{
    std::vector<Vertex> vertices = numberedVertices(4, 0.5f);
    // Nine indices make three triangles, with a repeated index and the degenerate triangle 2, 2,
    // 3; the order differs from the vertex order, so a draw in vertex order would read back
    // different bytes.
    std::vector<unsigned int> indices = {3, 0, 2, 1, 2, 0, 2, 2, 3};
    const std::vector<Vertex> source = vertices;
    const std::vector<unsigned int> order = indices;
    Mesh mesh(vertices, indices);
    FeedbackProgram feedback;
    ASSERT_TRUE(feedback.linked());

    unsigned int other[2] = {};
    // A second vertex array with its own element buffer: Draw must bind the mesh's own vertex
    // array, or its indices would come from this array's buffer.
    glGenVertexArrays(1, &other[0]);
    glGenBuffers(1, &other[1]);
    glBindVertexArray(other[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, other[1]);
    glBindVertexArray(0);

    // Two passes show that drawing changes nothing the next draw relies on; the other array is
    // bound again before each, so Draw cannot lean on the binding it left behind.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE("draw " + std::to_string(pass + 1));
        glBindVertexArray(other[0]);
        GLuint triangles = 0;
        std::vector<Vertex> fed = feedback.capture(mesh, order.size(), triangles);
        // Draw leaves vertex array 0 bound even though another array was bound before it.
        EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), 0);
        ASSERT_EQ(triangles, 3u);
        std::vector<Vertex> expected;
        for (unsigned int index : order)
            expected.push_back(source[index]);
        EXPECT_TRUE(sameBytes(fed, expected)) << "the shader did not receive the vertices in index order";
    }
    EXPECT_TRUE(sameBytes(uploadedVertices(mesh), source));
    glDeleteVertexArrays(1, &other[0]);
    glDeleteBuffers(1, &other[1]);
}

TEST_F(MeshTest, EmptyMeshOwnsThreeEmptyObjectsAndDrawsNothing)
{
    unsigned int names[3] = {};
    {
        std::vector<Vertex> vertices;
        std::vector<unsigned int> indices;
        // Even with no vertices or indices the constructor creates all three objects, which the
        // checks below confirm.
        Mesh mesh(vertices, indices);
        names[0] = mesh.VAO;
        names[1] = mesh.VBO;
        names[2] = mesh.EBO;
        EXPECT_EQ(glIsVertexArray(mesh.VAO), GL_TRUE);
        EXPECT_EQ(glIsBuffer(mesh.VBO), GL_TRUE);
        EXPECT_EQ(glIsBuffer(mesh.EBO), GL_TRUE);
        EXPECT_TRUE(uploadedVertices(mesh).empty());
        EXPECT_TRUE(uploadedIndices(mesh).empty());

        FeedbackProgram feedback;
        // Starts at 99 so the check below fails if the query result is never written.
        GLuint triangles = 99;
        // maxVertices 0 still allocates one record's room inside capture().
        feedback.capture(mesh, 0, triangles);
        EXPECT_EQ(triangles, 0u);
    }
    // Leaving the scope destroys the mesh, which must delete all three names.
    EXPECT_EQ(glIsVertexArray(names[0]), GL_FALSE);
    EXPECT_EQ(glIsBuffer(names[1]), GL_FALSE);
    EXPECT_EQ(glIsBuffer(names[2]), GL_FALSE);
}

TEST_F(MeshTest, MoveHandsTheObjectsOverAndTheSourceDeletesNothing)
{
    std::vector<Vertex> vertices = numberedVertices(3, 2.0f);
    std::vector<unsigned int> indices = {0, 1, 2};
    // Held in an optional so the moved-from mesh can be destroyed at a chosen point while target
    // is still alive.
    std::optional<Mesh> source;
    source.emplace(vertices, indices);
    const unsigned int vao = source->VAO;
    const unsigned int vbo = source->VBO;
    const unsigned int ebo = source->EBO;

    Mesh target(std::move(*source));
    EXPECT_EQ(target.VAO, vao);
    EXPECT_EQ(target.VBO, vbo);
    EXPECT_EQ(target.EBO, ebo);
    EXPECT_EQ(target.indices.size(), 3u);
    EXPECT_EQ(source->VAO, 0u);
    EXPECT_EQ(source->VBO, vbo) << "the buffer names stay; only VAO decides ownership";
    EXPECT_TRUE(source->vertices.empty());
    EXPECT_TRUE(source->indices.empty());

    // Destroying the moved-from mesh must leave all three objects alive, since target now owns
    // them.
    source.reset();
    EXPECT_EQ(glIsVertexArray(vao), GL_TRUE);
    EXPECT_EQ(glIsBuffer(vbo), GL_TRUE);
    EXPECT_EQ(glIsBuffer(ebo), GL_TRUE);
}

// A model's mesh list grows by moving its elements. Names are checked alive with their contents
// after every growth (an early delete would show, even if a later object reused the name), and
// sentinel objects made in between must survive the end (a second delete would hit a reused name).
TEST_F(MeshTest, GrowingVectorOfMeshesDeletesEveryObjectExactlyOnce)
{
    struct Names {
        unsigned int vao, vbo, ebo;
    };
    std::vector<Names> owned;
    std::vector<std::vector<Vertex>> contents;
    std::vector<unsigned int> sentinelArrays;
    std::vector<unsigned int> sentinelBuffers;
    {
        // No reserve: push_back reallocates several times as the vector grows to nine, moving
        // every earlier mesh each time.
        std::vector<Mesh> meshes;
        for (int m = 0; m < 9; ++m) {
            SCOPED_TRACE("after mesh " + std::to_string(m));
            // A base of 1000 per mesh gives each mesh its own float values, so contents swapped
            // between elements would show.
            std::vector<Vertex> vertices = numberedVertices(3, 1000.0f * static_cast<float>(m));
            std::vector<unsigned int> indices = {0, 1, 2};
            contents.push_back(vertices);
            Mesh mesh(vertices, indices);
            owned.push_back({mesh.VAO, mesh.VBO, mesh.EBO});
            meshes.push_back(std::move(mesh));

            unsigned int array = 0;
            unsigned int buffer = 0;
            glGenVertexArrays(1, &array);
            // A name from glGenVertexArrays becomes an object only once bound; binding it makes
            // glIsVertexArray report it, and the same holds for the buffer below.
            glBindVertexArray(array);
            glBindVertexArray(0);
            glGenBuffers(1, &buffer);
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            sentinelArrays.push_back(array);
            sentinelBuffers.push_back(buffer);

            // Checked after every push, so a mesh deleted during a reallocation is caught at the
            // growth that caused it.
            for (size_t e = 0; e < meshes.size(); ++e) {
                ASSERT_EQ(meshes[e].VAO, owned[e].vao);
                ASSERT_EQ(meshes[e].VBO, owned[e].vbo);
                ASSERT_EQ(meshes[e].EBO, owned[e].ebo);
                ASSERT_EQ(glIsVertexArray(owned[e].vao), GL_TRUE) << "element " << e;
                ASSERT_TRUE(sameBytes(uploadedVertices(meshes[e]), contents[e])) << "element " << e;
                ASSERT_EQ(uploadedIndices(meshes[e]), (std::vector<unsigned int>{0, 1, 2})) << "element " << e;
            }
        }
    }
    // Once the vector is destroyed, each of the 27 names must be gone.
    for (const Names& names : owned) {
        EXPECT_EQ(glIsVertexArray(names.vao), GL_FALSE);
        EXPECT_EQ(glIsBuffer(names.vbo), GL_FALSE);
        EXPECT_EQ(glIsBuffer(names.ebo), GL_FALSE);
    }
    // A sentinel still alive shows no mesh deleted a name a second time after the name was reused.
    for (size_t s = 0; s < sentinelArrays.size(); ++s) {
        EXPECT_EQ(glIsVertexArray(sentinelArrays[s]), GL_TRUE) << "sentinel " << s;
        EXPECT_EQ(glIsBuffer(sentinelBuffers[s]), GL_TRUE) << "sentinel " << s;
    }
    glDeleteVertexArrays(static_cast<GLsizei>(sentinelArrays.size()), sentinelArrays.data());
    glDeleteBuffers(static_cast<GLsizei>(sentinelBuffers.size()), sentinelBuffers.data());
}

// Ranges of the index list, given in any order and length, feed the vertices of each range in turn,
// in index order within it, as one call that leaves vertex array 0 bound.
TEST_F(MeshTest, DrawRangesFeedsTheListedRangesInTheOrderGiven)
{
    std::vector<Vertex> vertices = numberedVertices(5, 0.25f);
    std::vector<unsigned int> indices = {0, 1, 2, 2, 1, 3, 3, 1, 4, 4, 0, 2};
    const std::vector<Vertex> source = vertices;
    const std::vector<unsigned int> order = indices;
    Mesh mesh(vertices, indices);
    FeedbackProgram feedback;
    ASSERT_TRUE(feedback.linked());

    const GLsizei counts[] = {6, 3};
    // Offsets are byte offsets into the index buffer: 6 * sizeof(unsigned int) = 24 bytes starts
    // at index 6, and nullptr is offset 0, so the ranges are indices 6 to 11 and then 0 to 2, nine
    // vertices in all.
    const void* offsets[] = {reinterpret_cast<const void*>(6 * sizeof(unsigned int)), nullptr};
    GLuint triangles = 0;
    std::vector<Vertex> fed = feedback.capture([&] { mesh.DrawRanges(counts, offsets, 2); }, order.size(), triangles);
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), 0);
    // Nine fed vertices make three triangles.
    ASSERT_EQ(triangles, 3u);
    std::vector<Vertex> expected;
    for (size_t i : {6, 7, 8, 9, 10, 11, 0, 1, 2})
        expected.push_back(source[order[i]]);
    EXPECT_TRUE(sameBytes(fed, expected));

    // A range count of 0; the capture still runs the program and the query around the call.
    fed = feedback.capture([&] { mesh.DrawRanges(counts, offsets, 0); }, order.size(), triangles);
    EXPECT_EQ(triangles, 0u) << "no range draws nothing";
}

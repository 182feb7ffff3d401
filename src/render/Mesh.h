// Vertex and Mesh: the one vertex record of every mesh, and an indexed triangle list kept both in
// memory and as a vertex array with its vertex and index buffers on the GPU.
#pragma once

#include <glad/gl.h>
#include <glm/glm.hpp>

#include <cstddef>
#include <utility>
#include <vector>

// Uploaded byte for byte: 14 floats, 56 bytes, attribute locations 0 to 4.
struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 texCoords;
    glm::vec3 tangent;
    glm::vec3 bitangent;
};

static_assert(sizeof(Vertex) == 56, "Vertex must be tightly packed");
static_assert(offsetof(Vertex, position) == 0, "position offset");
static_assert(offsetof(Vertex, normal) == 12, "normal offset");
static_assert(offsetof(Vertex, texCoords) == 24, "texCoords offset");
static_assert(offsetof(Vertex, tangent) == 32, "tangent offset");
static_assert(offsetof(Vertex, bitangent) == 44, "bitangent offset");

// Owns its three GL objects while VAO is not 0; a move hands them over.
class Mesh {
public:
    std::vector<Vertex> vertices;
    std::vector<unsigned int> indices;
    unsigned int VAO = 0;
    unsigned int VBO = 0;
    unsigned int EBO = 0;

    // Takes the contents of both vectors over without copying, then uploads them.
    Mesh(std::vector<Vertex>& vertices, std::vector<unsigned int>& indices)
        : vertices(std::move(vertices)), indices(std::move(indices))
    {
        setupMesh();
    }

    Mesh(Mesh&& other) noexcept
        : vertices(std::move(other.vertices)), indices(std::move(other.indices)), VAO(other.VAO),
          VBO(other.VBO), EBO(other.EBO)
    {
        other.VAO = 0;
    }

    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    Mesh& operator=(Mesh&&) = delete;

    ~Mesh() { freeBuffers(); }

    // One draw call with whatever program, uniforms and textures the caller made current.
    void Draw() const
    {
        glBindVertexArray(VAO);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
    }

    // Some index ranges of the mesh in one call, each range counts[r] indices from byte offset
    // offsets[r] of the index buffer, drawn in the order given: what Draw would have drawn of them.
    void DrawRanges(const GLsizei* counts, const void* const* offsets, GLsizei rangeCount) const
    {
        glBindVertexArray(VAO);
        glMultiDrawElements(GL_TRIANGLES, counts, GL_UNSIGNED_INT, offsets, rangeCount);
        glBindVertexArray(0);
    }

private:
    void setupMesh()
    {
        glGenVertexArrays(1, &VAO);
        glGenBuffers(1, &VBO);
        glGenBuffers(1, &EBO);
        glBindVertexArray(VAO);

        glBindBuffer(GL_ARRAY_BUFFER, VBO);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                     vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, EBO);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned int)),
                     indices.data(), GL_STATIC_DRAW);

        struct Attribute {
            GLint components;
            size_t offset;
        };
        const Attribute layout[] = {{3, offsetof(Vertex, position)},
                                    {3, offsetof(Vertex, normal)},
                                    {2, offsetof(Vertex, texCoords)},
                                    {3, offsetof(Vertex, tangent)},
                                    {3, offsetof(Vertex, bitangent)}};
        for (GLuint location = 0; location < 5; ++location) {
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, layout[location].components, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(layout[location].offset));
        }

        // The index buffer stays bound inside the vertex array, which records it.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindVertexArray(0);
    }

    void freeBuffers()
    {
        if (VAO == 0)
            return;
        glDeleteVertexArrays(1, &VAO);
        glDeleteBuffers(1, &VBO);
        glDeleteBuffers(1, &EBO);
    }
};

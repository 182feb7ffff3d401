// Reads a mesh's buffers back from the GPU, so that the render tests check what was uploaded rather
// than the vectors the mesh keeps in memory.
#pragma once

#include "render/Mesh.h"

#include <glad/gl.h>

#include <vector>

// The whole store of a buffer as elements of T; the copy-read target leaves every other binding alone.
template <typename T>
std::vector<T> readBuffer(unsigned int buffer)
{
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    GLint64 size = 0;
    glGetBufferParameteri64v(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
    std::vector<T> items(static_cast<size_t>(size) / sizeof(T));
    if (!items.empty())
        glGetBufferSubData(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(items.size() * sizeof(T)), items.data());
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return items;
}

inline std::vector<Vertex> uploadedVertices(const Mesh& mesh) { return readBuffer<Vertex>(mesh.VBO); }
inline std::vector<unsigned int> uploadedIndices(const Mesh& mesh) { return readBuffer<unsigned int>(mesh.EBO); }

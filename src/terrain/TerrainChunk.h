// TerrainChunk: one square of the snow field, the shared plane mesh drawn at a placement of its own.
#pragma once

#include "render/Mesh.h"
#include "scene/Transform.h"

#include <glm/glm.hpp>

// A small value copied freely: every copy points to the same mesh and the same transform, so a copy
// taken before the ring moves sees the chunk's new position afterwards.
class TerrainChunk {
public:
    TerrainChunk(Mesh* mesh, glm::vec2 size, Transform* transform) : mesh(mesh), size(size), transform(transform)
    {
    }

    Mesh* GetMesh() const { return mesh; }
    glm::vec2 GetSize() const { return size; }
    Transform* GetTransform() const { return transform; }

private:
    Mesh* mesh;
    glm::vec2 size;
    Transform* transform;
};

// Terrain: a fixed grid of chunks that follows a moving target by carrying its far row or column
// over to the side ahead, so the field never ends while the number of chunks stays the same.
#pragma once

#include "render/Mesh.h"
#include "scene/Transform.h"
#include "terrain/TerrainChunk.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

class Terrain {
public:
    // Chunk r × columns + k is built for row r and column k, centred on the origin. The ring keeps as
    // many chunks behind the current one as ahead of it, so each count is odd and positive: a count
    // below 1 is taken as 1 and an even one as the next odd count (with an even count one chunk
    // would be both the back and the front, and a shift would stack two chunks).
    Terrain(int columns, int rows, Mesh* mesh, glm::vec2 chunkSize)
        : columns(ringCount(columns)), rows(ringCount(rows)),
          size(static_cast<float>(this->columns) * chunkSize.x, static_cast<float>(this->rows) * chunkSize.y),
          mesh(mesh), chunkSize(chunkSize)
    {
        columns = this->columns;  // the loops below build the ring as it keeps its counts
        rows = this->rows;

        chunks.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
        transforms.reserve(chunks.capacity());
        for (int r = 0; r < rows; ++r) {
            for (int k = 0; k < columns; ++k) {
                glm::vec3 position(static_cast<float>(k - columns / 2) * chunkSize.x, 0.0f,
                                   static_cast<float>(r - rows / 2) * chunkSize.y);
                transforms.push_back(
                    std::make_unique<Transform>(position, glm::vec3(0.0f), glm::vec3(1.0f)));
                chunks.emplace_back(mesh, chunkSize, transforms.back().get());
            }
        }
        centerColumn = columns / 2;
        centerRow = rows / 2;
    }

    // Chunks hand out their transforms' addresses, so the terrain is never duplicated; a move keeps
    // every transform where it is.
    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;
    Terrain(Terrain&&) = default;
    Terrain& operator=(Terrain&&) = default;

    // At most one shift per axis per call, x first, both judged from the same distance: a target
    // far away is caught up one chunk per frame.
    void Update(const Transform& target)
    {
        glm::vec3 d = target.getLocalPosition() - GetCurrentChunk().GetTransform()->getLocalPosition();

        if (d.x > chunkSize.x / 2.0f)
            ShiftPositiveX();
        else if (d.x < -chunkSize.x / 2.0f)
            ShiftNegativeX();

        if (d.z > chunkSize.y / 2.0f)
            ShiftPositiveZ();
        else if (d.z < -chunkSize.y / 2.0f)
            ShiftNegativeZ();
    }

    TerrainChunk GetCurrentChunk() const { return chunks[static_cast<size_t>(GetCurrentChunkIndex())]; }
    int GetCurrentChunkIndex() const { return centerRow * columns + centerColumn; }
    std::vector<TerrainChunk> GetChunks() const { return chunks; }
    glm::vec2 GetSize() const { return size; }

    // The back column moves to just beyond the front one.
    void ShiftPositiveX()
    {
        int back = backIndex(centerColumn, columns);
        int front = frontIndex(centerColumn, columns);
        for (int r = 0; r < rows; ++r)
            moveChunk(r * columns + back, r * columns + front, glm::vec3(chunkSize.x, 0.0f, 0.0f));
        centerColumn = (centerColumn + 1) % columns;
    }

    void ShiftNegativeX()
    {
        int back = backIndex(centerColumn, columns);
        int front = frontIndex(centerColumn, columns);
        for (int r = 0; r < rows; ++r)
            moveChunk(r * columns + front, r * columns + back, glm::vec3(-chunkSize.x, 0.0f, 0.0f));
        centerColumn = (centerColumn + columns - 1) % columns;
    }

    void ShiftPositiveZ()
    {
        int back = backIndex(centerRow, rows);
        int front = frontIndex(centerRow, rows);
        for (int k = 0; k < columns; ++k)
            moveChunk(back * columns + k, front * columns + k, glm::vec3(0.0f, 0.0f, chunkSize.y));
        centerRow = (centerRow + 1) % rows;
    }

    void ShiftNegativeZ()
    {
        int back = backIndex(centerRow, rows);
        int front = frontIndex(centerRow, rows);
        for (int k = 0; k < columns; ++k)
            moveChunk(front * columns + k, back * columns + k, glm::vec3(0.0f, 0.0f, -chunkSize.y));
        centerRow = (centerRow + rows - 1) % rows;
    }

private:
    static int ringCount(int count) { return count < 1 ? 1 : count | 1; }

    // The column or row farthest toward negative and toward positive x or z.
    static int backIndex(int center, int count) { return (center - count / 2 + count) % count; }
    static int frontIndex(int center, int count) { return (center + count / 2 + count) % count; }

    void moveChunk(int moved, int neighbour, glm::vec3 offset)
    {
        glm::vec3 position = chunks[static_cast<size_t>(neighbour)].GetTransform()->getLocalPosition();
        chunks[static_cast<size_t>(moved)].GetTransform()->setLocalPosition(position + offset);
    }

    int columns;
    int rows;
    glm::vec2 size;
    std::vector<TerrainChunk> chunks;
    Mesh* mesh;
    glm::vec2 chunkSize;
    int centerColumn = 0;
    int centerRow = 0;
    // One transform per chunk, in chunk order, at an address that never changes.
    std::vector<std::unique_ptr<Transform>> transforms;
};

// PlaneGrid: the layout of the grid plane, square cells in the XZ plane centred on the origin:
// where its vertices lie, their texture coordinates, and the order of its indices. Needs no GL.
#pragma once

#include "render/Mesh.h"

#include <glm/glm.hpp>

#include <array>
#include <cstddef>
#include <vector>

// Grid point (i, j), i from 0 to cellsX along x and j from 0 to cellsZ along z, is vertex
// i × (cellsZ + 1) + j. Cell (k, l) owns the six indices from 6 × (k × cellsZ + l) on, so the cells
// of one column k follow one another along z and the columns follow one another along x. Both
// triangles of a cell wind clockwise seen from +Y. u runs from 0 to 1 along +x and v along +z.
class PlaneGrid {
public:
    static constexpr int indicesPerCell = 6;

    // A cell's corners by vertex number: c01 is one step along z from c00, c10 one step along x.
    struct Cell {
        unsigned int c00;
        unsigned int c01;
        unsigned int c10;
        unsigned int c11;

        std::array<unsigned int, indicesPerCell> Triangles() const { return {c00, c10, c01, c01, c10, c11}; }
    };

    // Halved in floating point: 3 cells of 1 unit start at -1.5, not at -1.
    PlaneGrid(int cellsX, int cellsZ, float cellSize)
        : cellsX(cellsX), cellsZ(cellsZ), cellSize(cellSize),
          offsetX(-(static_cast<float>(cellsX) * cellSize / 2.0f)),
          offsetZ(-(static_cast<float>(cellsZ) * cellSize / 2.0f))
    {
    }

    // Counts below 1 make no grid, since a count of 0 has no texture coordinates to give (0 / 0).
    bool IsEmpty() const { return cellsX < 1 || cellsZ < 1; }

    int GetCellsX() const { return cellsX; }
    int GetCellsZ() const { return cellsZ; }
    size_t GetVertexCount() const
    {
        return IsEmpty() ? 0 : static_cast<size_t>(cellsX + 1) * static_cast<size_t>(cellsZ + 1);
    }
    size_t GetIndexCount() const
    {
        return IsEmpty() ? 0 : indicesPerCell * static_cast<size_t>(cellsX) * static_cast<size_t>(cellsZ);
    }

    // Where grid line i along x and grid line j along z lie, in the mesh's single precision.
    float LineX(int i) const { return static_cast<float>(i) * cellSize + offsetX; }
    float LineZ(int j) const { return static_cast<float>(j) * cellSize + offsetZ; }

    glm::vec3 Position(int i, int j) const { return glm::vec3(LineX(i), 0.0f, LineZ(j)); }
    glm::vec2 TexCoords(int i, int j) const
    {
        return glm::vec2(static_cast<float>(i) / static_cast<float>(cellsX),
                         static_cast<float>(j) / static_cast<float>(cellsZ));
    }
    unsigned int VertexNumber(int i, int j) const { return static_cast<unsigned int>(i * (cellsZ + 1) + j); }

    Cell CellAt(int k, int l) const
    {
        const unsigned int c00 = VertexNumber(k, l);
        const unsigned int c10 = VertexNumber(k + 1, l);
        return {c00, c00 + 1, c10, c10 + 1};
    }
    // Where cell (k, l)'s six indices start in the index list.
    size_t FirstIndex(int k, int l) const
    {
        return indicesPerCell * (static_cast<size_t>(k) * static_cast<size_t>(cellsZ) + static_cast<size_t>(l));
    }

    // Every cell once, in index order.
    template <typename Visit>
    void ForEachCell(Visit visit) const
    {
        if (IsEmpty())
            return;
        for (int k = 0; k < cellsX; ++k)
            for (int l = 0; l < cellsZ; ++l)
                visit(CellAt(k, l));
    }

    // Every vertex in order, flat and facing +Y, its tangent along u and its bitangent along v.
    std::vector<Vertex> Vertices() const
    {
        std::vector<Vertex> vertices;
        if (IsEmpty())
            return vertices;
        vertices.reserve(GetVertexCount());
        for (int i = 0; i <= cellsX; ++i) {
            for (int j = 0; j <= cellsZ; ++j) {
                Vertex vertex{};
                vertex.position = Position(i, j);
                vertex.normal = glm::vec3(0.0f, 1.0f, 0.0f);
                vertex.texCoords = TexCoords(i, j);
                vertex.tangent = glm::vec3(1.0f, 0.0f, 0.0f);
                vertex.bitangent = glm::vec3(0.0f, 0.0f, 1.0f);
                vertices.push_back(vertex);
            }
        }
        return vertices;
    }

    std::vector<unsigned int> Indices() const
    {
        std::vector<unsigned int> indices;
        indices.reserve(GetIndexCount());
        ForEachCell([&indices](const Cell& cell) {
            for (unsigned int corner : cell.Triangles())
                indices.push_back(corner);
        });
        return indices;
    }

private:
    int cellsX;
    int cellsZ;
    float cellSize;
    float offsetX;
    float offsetZ;
};

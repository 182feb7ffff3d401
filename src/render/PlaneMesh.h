// generatePlane: a flat grid of square cells in the XZ plane, centred on the origin and facing +Y,
// such as the plane that every terrain chunk shares.
#pragma once

#include "render/Mesh.h"
#include "render/PlaneGrid.h"

#include <vector>

// The vertices and indices of PlaneGrid, uploaded. Counts below 1 give an empty mesh.
inline Mesh generatePlane(int cellsX, int cellsZ, float cellSize)
{
    const PlaneGrid grid(cellsX, cellsZ, cellSize);
    std::vector<Vertex> vertices = grid.Vertices();
    std::vector<unsigned int> indices = grid.Indices();
    return Mesh(vertices, indices);
}

// TerrainPatches: the shared terrain plane cut into fixed square patches of cells, and the index
// ranges of the patches that a view may see, for one multi-draw of the plane's mesh per chunk.
#pragma once

#include "render/PlaneGrid.h"
#include "terrain/SnowShape.h"

#include <glad/gl.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// The heights, along the plane's up axis, that the plane program can move a vertex to.
struct SnowDisplacementBounds {
    float lowest;   // the deepest pressed snow
    float highest;  // the highest snow that the height weight allows
};

// Bounds plane.vert's displacement, snowDisplacement(height, trace) with height = shape ×
// heightWeight and the trace map read as 0 to 1. The shape is a spline over the height map's texels
// whose weights are never negative and add up to 1, eased into the map's edge value near its edges,
// so it stays within the map's own 0 to 1: the height lies between 0 and the weight (a negative
// weight lowers the snow instead of raising it). The untouched snow is the highest, and a full track
// in the lowest snow the deepest, since a pressed height never falls as the untouched one rises. A
// test runs plane.vert over the most extreme maps against this bound.
inline SnowDisplacementBounds snowDisplacementBounds(float heightWeight)
{
    return {snowDisplacement(std::min(0.0f, heightWeight), 1.0f), std::max(0.0f, heightWeight)};
}

// One draw's list of index ranges: counts and byte offsets as glMultiDrawElements takes them.
struct IndexRanges {
    std::vector<GLsizei> counts;
    std::vector<const void*> offsets;

    void Clear()
    {
        counts.clear();
        offsets.clear();
    }
    GLsizei GetSize() const { return static_cast<GLsizei>(counts.size()); }
};

// The plane of PlaneGrid(cellsX, cellsZ, cellSize) cut into patches of patchCells × patchCells cells
// (smaller along the far edges when the counts do not divide).
class TerrainPatches {
public:
    TerrainPatches(int cellsX, int cellsZ, float cellSize, int patchCells)
        : grid(std::max(cellsX, 0), std::max(cellsZ, 0), cellSize), patchCells(std::max(patchCells, 1)),
          patchesX((grid.GetCellsX() + this->patchCells - 1) / this->patchCells),
          patchesZ((grid.GetCellsZ() + this->patchCells - 1) / this->patchCells),
          visibleRow(static_cast<size_t>(patchesZ))
    {
    }

    // Empty ranges with room for any view's, for a caller to keep and refill each frame without
    // allocating: at most one range per cell column and run of visible patches along it.
    IndexRanges MakeRanges() const
    {
        const size_t mostRanges = static_cast<size_t>(grid.GetCellsX()) * static_cast<size_t>((patchesZ + 1) / 2);
        IndexRanges ranges;
        ranges.counts.reserve(mostRanges);
        ranges.offsets.reserve(mostRanges);
        return ranges;
    }

    // Fills ranges with the patches whose box, from bounds.lowest to bounds.highest along local y,
    // may show a pixel under clipFromLocal (projection × view × model), in the mesh's index order, so
    // that drawing them draws exactly what Draw would have drawn inside the view. Conservative: a
    // patch is left out only when all of its box lies beyond one clip plane by a margin, and a
    // corner whose clip coordinates are not numbers counts as inside.
    void CollectVisible(const glm::dmat4& clipFromLocal, SnowDisplacementBounds bounds, IndexRanges& ranges)
    {
        ranges.Clear();
        if (patchesX == 0 || patchesZ == 0)
            return;
        const int cellsX = grid.GetCellsX();
        const int cellsZ = grid.GetCellsZ();
        if (!BoxMayBeVisible(clipFromLocal, grid.LineX(0), grid.LineX(cellsX), grid.LineZ(0), grid.LineZ(cellsZ),
                             bounds))
            return;

        for (int px = 0; px < patchesX; ++px) {
            const int k0 = px * patchCells;
            const int k1 = std::min(k0 + patchCells, cellsX);
            bool any = false;
            for (int pz = 0; pz < patchesZ; ++pz) {
                const int l0 = pz * patchCells;
                const int l1 = std::min(l0 + patchCells, cellsZ);
                const bool visible = BoxMayBeVisible(clipFromLocal, grid.LineX(k0), grid.LineX(k1), grid.LineZ(l0),
                                                     grid.LineZ(l1), bounds);
                visibleRow[static_cast<size_t>(pz)] = visible;
                any = any || visible;
            }
            if (!any)
                continue;
            // A column of cells lies in one run of indices: one range per run of visible patches.
            for (int k = k0; k < k1; ++k) {
                int pz = 0;
                while (pz < patchesZ) {
                    if (!visibleRow[static_cast<size_t>(pz)]) {
                        ++pz;
                        continue;
                    }
                    const int runBegin = pz;
                    while (pz < patchesZ && visibleRow[static_cast<size_t>(pz)])
                        ++pz;
                    const int l0 = runBegin * patchCells;
                    const int l1 = std::min(pz * patchCells, cellsZ);
                    Append(ranges, grid.FirstIndex(k, l0), PlaneGrid::indicesPerCell * static_cast<size_t>(l1 - l0));
                }
            }
        }
    }

    int GetPatchesX() const { return patchesX; }
    int GetPatchesZ() const { return patchesZ; }

    // False only when every corner of the box lies beyond the same clip plane by more than a margin.
    // Sideways the margin is a hundredth of the view's half-width at that depth, several pixels; in
    // depth it is a hundred-thousandth of w, since the far plane's depth values crowd together;
    // both are far more than the rounding of the GPU's single-precision transform.
    static bool BoxMayBeVisible(const glm::dmat4& clipFromLocal, double x0, double x1, double z0, double z1,
                                SnowDisplacementBounds bounds)
    {
        const glm::dvec4 origin = clipFromLocal * glm::dvec4(x0, bounds.lowest, z0, 1.0);
        const glm::dvec4 alongX = clipFromLocal[0] * (x1 - x0);
        const glm::dvec4 alongY = clipFromLocal[1] * (static_cast<double>(bounds.highest) - bounds.lowest);
        const glm::dvec4 alongZ = clipFromLocal[2] * (z1 - z0);
        glm::dvec4 corners[8];
        for (int c = 0; c < 8; ++c)
            corners[c] = origin + ((c & 1) ? alongX : glm::dvec4(0.0)) + ((c & 2) ? alongY : glm::dvec4(0.0)) +
                         ((c & 4) ? alongZ : glm::dvec4(0.0));

        // Inside the view, -w <= x, y, z <= w; plane p tests sign × component against w.
        for (int axis = 0; axis < 3; ++axis) {
            for (double sign : {1.0, -1.0}) {
                bool allBeyond = true;
                for (const glm::dvec4& corner : corners) {
                    const double margin = (axis == 2 ? 1e-5 : 1e-2) * std::abs(corner.w) + 1e-4;
                    // Written so that a NaN makes the corner count as inside.
                    if (!(sign * corner[axis] - corner.w > margin)) {
                        allBeyond = false;
                        break;
                    }
                }
                if (allBeyond)
                    return false;
            }
        }
        return true;
    }

private:
    // Joins a range that starts where the previous one ends, as whole columns do.
    static void Append(IndexRanges& ranges, size_t first, size_t count)
    {
        const size_t byteOffset = first * sizeof(unsigned int);
        if (!ranges.counts.empty()) {
            const size_t lastEnd = reinterpret_cast<size_t>(ranges.offsets.back()) +
                                   static_cast<size_t>(ranges.counts.back()) * sizeof(unsigned int);
            if (lastEnd == byteOffset) {
                ranges.counts.back() += static_cast<GLsizei>(count);
                return;
            }
        }
        ranges.counts.push_back(static_cast<GLsizei>(count));
        ranges.offsets.push_back(reinterpret_cast<const void*>(byteOffset));
    }

    PlaneGrid grid;
    int patchCells;
    int patchesX;
    int patchesZ;
    std::vector<bool> visibleRow;  // scratch of CollectVisible, sized once
};

// Terrain patches: the bounds of the snow's displacement, and the index ranges of the patches a view
// may see: exactly the cells of those patches, in the plane's index order, and never a cell whose
// displaced corners lie inside the view.
#include "terrain/TerrainPatches.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

const int kCells = 512;
const float kCellSize = 0.1f;
const int kPatch = 32;

glm::dmat4 clipFromLocal(glm::vec3 eye, glm::vec3 target, glm::vec3 chunk)
{
    glm::mat4 projection = glm::perspective(glm::radians(45.0f), 1400.0f / 800.0f, 0.1f, 50.0f);
    glm::mat4 view = glm::lookAt(eye, target, glm::vec3(0.0f, 1.0f, 0.0f));
    glm::mat4 model = glm::translate(glm::mat4(1.0f), chunk);
    return glm::dmat4(projection) * glm::dmat4(view) * glm::dmat4(model);
}

const PlaneGrid kGrid(kCells, kCells, kCellSize);
const size_t kPerCell = PlaneGrid::indicesPerCell;

// Which cells the ranges draw, by the number of their first index, from the ranges' byte offsets
// and counts.
std::vector<bool> cellsDrawn(const IndexRanges& ranges)
{
    std::vector<bool> drawn(static_cast<size_t>(kCells) * kCells, false);
    size_t end = 0;
    for (GLsizei r = 0; r < ranges.GetSize(); ++r) {
        const size_t first = reinterpret_cast<size_t>(ranges.offsets[static_cast<size_t>(r)]) / sizeof(unsigned int);
        const size_t count = static_cast<size_t>(ranges.counts[static_cast<size_t>(r)]);
        EXPECT_EQ(first % kPerCell, 0u) << "range " << r << " starts inside a cell";
        EXPECT_EQ(count % kPerCell, 0u) << "range " << r << " ends inside a cell";
        EXPECT_GT(count, 0u) << "range " << r;
        EXPECT_GT(first, end == 0 ? 0 : end - 1) << "range " << r << " is out of the mesh's order";
        EXPECT_LE(first + count, kGrid.GetIndexCount()) << "range " << r << " runs past the mesh";
        end = first + count;
        for (size_t cell = first / kPerCell; cell < (first + count) / kPerCell && cell < drawn.size(); ++cell)
            drawn[cell] = true;
    }
    return drawn;
}

// A grid line of the plane, along x or z alike: the counts are equal.
double gridLine(int i) { return kGrid.LineX(i); }

bool cornerInside(const glm::dmat4& clip, double x, double y, double z)
{
    glm::dvec4 c = clip * glm::dvec4(x, y, z, 1.0);
    return std::abs(c.x) < c.w && std::abs(c.y) < c.w && std::abs(c.z) < c.w;
}

struct ViewCase {
    const char* name;
    glm::vec3 eye;
    glm::vec3 target;
    glm::vec3 chunk;
    float heightWeight;
};

const ViewCase kViews[] = {
    {"default orbit over the centre chunk", {0.0f, 4.9f, -4.9f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 2.0f},
    {"default orbit near a border, the chunk ahead", {0.0f, 4.9f, 20.0f}, {0.0f, 0.0f, 24.9f}, {0.0f, 0.0f, 51.2f}, 2.0f},
    {"orbit at its lowest, the horizon in view", {0.0f, 2.4f, -6.6f}, {0.0f, 0.0f, 0.0f}, {51.2f, 0.0f, 51.2f}, 2.0f},
    {"Terrain Height at 30, looking along x", {10.0f, 2.0f, 3.0f}, {40.0f, 2.0f, 3.0f}, {51.2f, 0.0f, 0.0f}, 30.0f},
    {"looking up from inside raised snow", {0.0f, 1.0f, 0.0f}, {3.0f, 20.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, 30.0f},
    {"sunk snow, from below", {5.0f, -8.0f, 5.0f}, {0.0f, -3.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -5.0f},
    {"eye on a chunk border", {25.6f, 0.5f, 0.0f}, {30.0f, 0.0f, 20.0f}, {51.2f, 0.0f, 0.0f}, 0.0f},
};

} // namespace

TEST(TerrainPatchesTest, DisplacementSpansTheDeepestTrackToTheHighestSnow)
{
    const struct {
        float heightWeight;
        float lowest;
        float highest;
    } cases[] = {{2.0f, -0.3f, 2.0f}, {0.0f, -0.3f, 0.0f}, {30.0f, -0.3f, 30.0f}, {-5.0f, -5.3f, 0.0f}};
    for (const auto& c : cases) {
        SnowDisplacementBounds bounds = snowDisplacementBounds(c.heightWeight);
        EXPECT_FLOAT_EQ(bounds.lowest, c.lowest) << "weight " << c.heightWeight;
        EXPECT_FLOAT_EQ(bounds.highest, c.highest) << "weight " << c.heightWeight;
    }
}

TEST(TerrainPatchesTest, PlaneCutsIntoPatchesWithSmallerOnesAlongTheFarEdges)
{
    EXPECT_EQ(TerrainPatches(kCells, kCells, kCellSize, kPatch).GetPatchesX(), 16);
    TerrainPatches uneven(100, 40, 1.0f, 32);
    EXPECT_EQ(uneven.GetPatchesX(), 4);
    EXPECT_EQ(uneven.GetPatchesZ(), 2);

    // Seen whole from above, a plane of 25 x 10 units is one range of all its indices; from beyond
    // the far plane, 50 units away, it is none.
    TerrainPatches small(100, 40, 0.25f, 32);
    IndexRanges ranges = small.MakeRanges();
    small.CollectVisible(clipFromLocal({0.0f, 30.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}),
                         snowDisplacementBounds(2.0f), ranges);
    ASSERT_EQ(ranges.GetSize(), 1);
    EXPECT_EQ(ranges.offsets[0], nullptr);
    EXPECT_EQ(ranges.counts[0], 6 * 100 * 40);
    small.CollectVisible(clipFromLocal({0.0f, 500.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}),
                         snowDisplacementBounds(2.0f), ranges);
    EXPECT_EQ(ranges.GetSize(), 0);
}

// Each view: the ranges draw exactly the cells of the patches whose boxes may be visible, in the
// mesh's order, and every cell with a displaced corner inside the view is among them.
TEST(TerrainPatchesTest, RangesHoldExactlyThePatchesThatMayBeSeen)
{
    TerrainPatches patches(kCells, kCells, kCellSize, kPatch);
    IndexRanges ranges = patches.MakeRanges();
    const size_t capacity = ranges.counts.capacity();
    for (const ViewCase& v : kViews) {
        const glm::dmat4 clip = clipFromLocal(v.eye, v.target, v.chunk);
        const SnowDisplacementBounds bounds = snowDisplacementBounds(v.heightWeight);
        patches.CollectVisible(clip, bounds, ranges);
        const std::vector<bool> drawn = cellsDrawn(ranges);

        size_t drawnCount = 0;
        size_t insideCount = 0;
        for (int k = 0; k < kCells; ++k) {
            for (int l = 0; l < kCells; ++l) {
                const bool isDrawn = drawn[kGrid.FirstIndex(k, l) / kPerCell];
                drawnCount += isDrawn;
                const double x0 = gridLine(k), x1 = gridLine(k + 1);
                const double z0 = gridLine(l), z1 = gridLine(l + 1);
                const int px = k / kPatch, pz = l / kPatch;
                const bool patchMayShow =
                    TerrainPatches::BoxMayBeVisible(clip, gridLine(px * kPatch), gridLine((px + 1) * kPatch),
                                                    gridLine(pz * kPatch), gridLine((pz + 1) * kPatch), bounds);
                ASSERT_EQ(isDrawn, patchMayShow) << v.name << ": cell " << k << ", " << l;
                bool inside = false;
                for (double y : {static_cast<double>(bounds.lowest), static_cast<double>(bounds.highest)})
                    for (double x : {x0, x1})
                        for (double z : {z0, z1})
                            inside = inside || cornerInside(clip, x, y, z);
                insideCount += inside;
                ASSERT_TRUE(!inside || isDrawn) << v.name << ": cell " << k << ", " << l << " is in view";
            }
        }
        EXPECT_GT(insideCount, 0u) << v.name << " sees some of the chunk";
        EXPECT_LT(drawnCount, drawn.size()) << v.name << " leaves some of the chunk out";
    }
    EXPECT_EQ(ranges.counts.capacity(), capacity) << "collecting never grows the ranges";
}

TEST(TerrainPatchesTest, BoxesWhoseCornersAreNotNumbersAreKept)
{
    const glm::dmat4 clip = clipFromLocal({0.0f, 5.0f, -5.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Far behind the camera, yet kept once a corner is not a number (an infinite height weight
    // gives some).
    EXPECT_FALSE(TerrainPatches::BoxMayBeVisible(clip, -1.0, 1.0, -30.0, -29.0, snowDisplacementBounds(2.0f)));
    EXPECT_TRUE(TerrainPatches::BoxMayBeVisible(clip, nan, 1.0, -30.0, -29.0, snowDisplacementBounds(2.0f)));
    EXPECT_TRUE(TerrainPatches::BoxMayBeVisible(clip, -1.0, 1.0, -30.0, -29.0, snowDisplacementBounds(inf)));
    EXPECT_TRUE(TerrainPatches::BoxMayBeVisible(clip, -1.0, 1.0, -30.0, -29.0, {-0.3f, std::nanf("")}));
}

// Terrain: the chunk grid as built, the half-chunk tests that recentre it, the four shifts, and the
// chunk identities and transforms that must survive every move.
#include "terrain/Terrain.h"

#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Square chunks 51.2 units on a side; half of that, 25.6, is the distance past which Update shifts
// the grid in the tests below.
const glm::vec2 kChunk(51.2f, 51.2f);

// A target at (x, 0, z) with no rotation and unit scale, to pass to Update.
Transform at(float x, float z) { return Transform(glm::vec3(x, 0.0f, z), glm::vec3(0.0f), glm::vec3(1.0f)); }

// GetChunks returns chunks by value, yet the transform pointer reached through the copy names the
// terrain's own transform, as the identity tests below show.
glm::vec3 positionOf(const Terrain& terrain, int index)
{
    return terrain.GetChunks()[static_cast<size_t>(index)].GetTransform()->getLocalPosition();
}

glm::vec3 currentPosition(const Terrain& terrain)
{
    return terrain.GetCurrentChunk().GetTransform()->getLocalPosition();
}

// Every column lies one chunk from its neighbours, centred on the current chunk, on both axes.
void expectRing(const Terrain& terrain, int columns, int rows)
{
    glm::vec3 center = currentPosition(terrain);
    int centerIndex = terrain.GetCurrentChunkIndex();
    int centerColumn = centerIndex % columns;
    int centerRow = centerIndex / columns;
    for (int dr = -(rows / 2); dr <= rows / 2; ++dr) {
        for (int dk = -(columns / 2); dk <= columns / 2; ++dk) {
            // The ring wraps: the chunk dr rows and dk columns from the current one is at ((row +
            // dr) mod rows) × columns + (column + dk) mod columns. With 3 × 3 and current 5 (row
            // 1, column 2), dk = 1 gives column 0, index 3. Adding rows or columns first keeps the
            // operand of % non-negative.
            int index = ((centerRow + dr + rows) % rows) * columns + (centerColumn + dk + columns) % columns;
            glm::vec3 p = positionOf(terrain, index);
            // The 1e-3 tolerance allows for the float sums of repeated 51.2 steps.
            EXPECT_NEAR(p.x, center.x + static_cast<float>(dk) * kChunk.x, 1e-3f) << "chunk " << index;
            EXPECT_NEAR(p.z, center.z + static_cast<float>(dr) * kChunk.y, 1e-3f) << "chunk " << index;
            EXPECT_EQ(p.y, 0.0f);
        }
    }
}

} // namespace

TEST(TerrainTest, NewThreeByThreeLiesRowMajorAroundTheOrigin)
{
    // The mesh is nullptr because these tests read only transforms and indices.
    Terrain terrain(3, 3, nullptr, kChunk);
    std::vector<TerrainChunk> chunks = terrain.GetChunks();
    ASSERT_EQ(chunks.size(), 9u);
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) {
            const TerrainChunk& chunk = chunks[static_cast<size_t>(r * 3 + k)];
            EXPECT_EQ(chunk.GetTransform()->getLocalPosition(),
                      glm::vec3(static_cast<float>(k - 1) * 51.2f, 0.0f, static_cast<float>(r - 1) * 51.2f));
            EXPECT_EQ(chunk.GetTransform()->getLocalRotation(), glm::vec3(0.0f));
            EXPECT_EQ(chunk.GetTransform()->getModelMatrix(),
                      glm::translate(glm::mat4(1.0f), chunk.GetTransform()->getLocalPosition()));
            EXPECT_EQ(chunk.GetSize(), kChunk);
        }
    }
    // Index 4 is row 1, column 1, the middle of a 3 × 3 row-major grid, and it sits at the origin.
    EXPECT_EQ(terrain.GetCurrentChunkIndex(), 4);
    EXPECT_EQ(currentPosition(terrain), glm::vec3(0.0f));
    EXPECT_EQ(terrain.GetSize(), glm::vec2(3.0f * 51.2f, 3.0f * 51.2f));

    // Nine distinct pointers mean no two chunks share a transform object.
    std::set<Transform*> distinct;
    for (const TerrainChunk& chunk : chunks)
        distinct.insert(chunk.GetTransform());
    EXPECT_EQ(distinct.size(), 9u);
}

TEST(TerrainTest, RectangularGridPutsColumnsAlongXAndRowsAlongZ)
{
    // With 5 columns of width 2 and 3 rows of depth 10 the size is (10, 30) and the middle is
    // index 7. So chunk 0 lies two columns and one row back at (−4, 0, −10), and chunk 14 lies at
    // (4, 0, 10).
    Terrain terrain(5, 3, nullptr, glm::vec2(2.0f, 10.0f));
    EXPECT_EQ(terrain.GetSize(), glm::vec2(10.0f, 30.0f));
    EXPECT_EQ(terrain.GetCurrentChunkIndex(), 1 * 5 + 2);
    EXPECT_EQ(positionOf(terrain, 0), glm::vec3(-4.0f, 0.0f, -10.0f));
    EXPECT_EQ(positionOf(terrain, 14), glm::vec3(4.0f, 0.0f, 10.0f));
}

// The comparisons are strict and each axis is judged on its own.
TEST(TerrainTest, UpdateShiftsOnlyPastHalfAChunk)
{
    struct Case {
        float x, z;
        int index;
        glm::vec3 current;
    };
    // 25.6 and −25.6 are exactly half a chunk and do not shift, while 25.7 does. (26, −30) shifts
    // on both axes: x to column 2 and z to row 0, which is index 2.
    const Case cases[] = {
        {25.6f, 0.0f, 4, {0.0f, 0.0f, 0.0f}},      {-25.6f, 25.6f, 4, {0.0f, 0.0f, 0.0f}},
        {25.7f, 0.0f, 5, {51.2f, 0.0f, 0.0f}},     {-25.7f, 0.0f, 3, {-51.2f, 0.0f, 0.0f}},
        {0.0f, 25.7f, 7, {0.0f, 0.0f, 51.2f}},     {0.0f, -25.7f, 1, {0.0f, 0.0f, -51.2f}},
        {26.0f, -30.0f, 2, {51.2f, 0.0f, -51.2f}},
    };
    for (const Case& c : cases) {
        Terrain terrain(3, 3, nullptr, kChunk);
        terrain.Update(at(c.x, c.z));
        EXPECT_EQ(terrain.GetCurrentChunkIndex(), c.index) << c.x << ", " << c.z;
        EXPECT_EQ(currentPosition(terrain), c.current) << c.x << ", " << c.z;
        // After every case the ring around the new current chunk must still be whole.
        expectRing(terrain, 3, 3);
    }
}

TEST(TerrainTest, HeightOfTheTargetPlaysNoPart)
{
    Terrain terrain(3, 3, nullptr, kChunk);
    // y = 1000 is far past half a chunk, yet only x and z decide the shift.
    terrain.Update(Transform(glm::vec3(0.0f, 1000.0f, 0.0f), glm::vec3(0.0f), glm::vec3(1.0f)));
    EXPECT_EQ(terrain.GetCurrentChunkIndex(), 4);
}

TEST(TerrainTest, PositiveXMovesTheBackColumnAhead)
{
    Terrain terrain(3, 3, nullptr, kChunk);
    terrain.Update(at(26.0f, 0.0f));
    // The +x shift takes column 0 (chunks 0, 3 and 6) from x = −51.2 to 102.4, one chunk past
    // column 2. The other columns keep their places, and index 5 becomes current.
    for (int moved : {0, 3, 6})
        EXPECT_FLOAT_EQ(positionOf(terrain, moved).x, 2.0f * 51.2f);
    for (int kept : {1, 2, 4, 5, 7, 8})
        EXPECT_FLOAT_EQ(positionOf(terrain, kept).x, static_cast<float>(kept % 3 - 1) * 51.2f);
    EXPECT_EQ(terrain.GetCurrentChunkIndex(), 5);

    // d.x is now 26 − 51.2 = −25.2: inside the new current chunk.
    terrain.Update(at(26.0f, 0.0f));
    EXPECT_EQ(terrain.GetCurrentChunkIndex(), 5);
    EXPECT_FLOAT_EQ(positionOf(terrain, 0).x, 2.0f * 51.2f);
}

TEST(TerrainTest, FarTargetIsCaughtUpOneChunkPerCall)
{
    Terrain terrain(3, 3, nullptr, kChunk);
    // At x = 80 the first offset is 80, so the grid shifts once to 51.2. Next 80 − 51.2 = 28.8 >
    // 25.6 shifts again to 102.4, and then 80 − 102.4 = −22.4 stays. The current index goes 4 → 5
    // → 3 as the column wraps from 2 to 0.
    terrain.Update(at(80.0f, 0.0f));
    EXPECT_FLOAT_EQ(currentPosition(terrain).x, 51.2f);
    terrain.Update(at(80.0f, 0.0f));
    EXPECT_FLOAT_EQ(currentPosition(terrain).x, 2.0f * 51.2f);
    for (int i = 0; i < 3; ++i)
        terrain.Update(at(80.0f, 0.0f));
    EXPECT_FLOAT_EQ(currentPosition(terrain).x, 2.0f * 51.2f);
    EXPECT_EQ(terrain.GetCurrentChunkIndex(), 3);
    expectRing(terrain, 3, 3);
}

// The z shift moves the whole back row, including the chunk that the x shift has just moved.
TEST(TerrainTest, DiagonalTargetShiftsXThenZInOneCall)
{
    Terrain terrain(3, 3, nullptr, kChunk);
    // At (30, 30) both offsets exceed 25.6, so the current chunk becomes column 2, row 2, index 8.
    // Chunk 0 lies in both the back column and the back row, so it moves on both axes to (102.4,
    // 0, 102.4).
    terrain.Update(at(30.0f, 30.0f));
    EXPECT_EQ(terrain.GetCurrentChunkIndex(), 8);
    EXPECT_EQ(currentPosition(terrain), glm::vec3(51.2f, 0.0f, 51.2f));
    EXPECT_EQ(positionOf(terrain, 0), glm::vec3(2.0f * 51.2f, 0.0f, 2.0f * 51.2f));
    expectRing(terrain, 3, 3);
}

TEST(TerrainTest, NegativeShiftsMirrorThePositiveOnes)
{
    Terrain terrain(3, 3, nullptr, kChunk);
    // ShiftNegativeX moves column 2 (chunks 2, 5 and 8) to −102.4, and ShiftNegativeZ then moves
    // row 2 (chunks 6, 7 and 8). Chunk 8 therefore moves on both axes, and index 0 becomes
    // current.
    terrain.ShiftNegativeX();
    terrain.ShiftNegativeZ();
    EXPECT_EQ(terrain.GetCurrentChunkIndex(), 0);
    for (int moved : {2, 5, 8})
        EXPECT_FLOAT_EQ(positionOf(terrain, moved).x, -2.0f * 51.2f);
    for (int moved : {6, 7, 8})
        EXPECT_FLOAT_EQ(positionOf(terrain, moved).z, -2.0f * 51.2f);
    expectRing(terrain, 3, 3);

    // Shifting back the other way restores every chunk to its built place and makes 4 current
    // again.
    terrain.ShiftPositiveX();
    terrain.ShiftPositiveZ();
    EXPECT_EQ(terrain.GetCurrentChunkIndex(), 4);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(positionOf(terrain, i),
                  glm::vec3(static_cast<float>(i % 3 - 1) * 51.2f, 0.0f, static_cast<float>(i / 3 - 1) * 51.2f));
}

TEST(TerrainTest, FullCycleReturnsTheCentreAndMovesEveryChunkOnce)
{
    // After one +x shift per column each column has moved once by one chunk. Every chunk ends
    // columns × 51.2 further along x with z unchanged, and the current index returns to its start.
    // One column is the smallest ring.
    for (int columns : {1, 3, 5}) {
        Terrain terrain(columns, 3, nullptr, kChunk);
        std::vector<glm::vec3> before;
        for (int i = 0; i < columns * 3; ++i)
            before.push_back(positionOf(terrain, i));
        int start = terrain.GetCurrentChunkIndex();
        for (int step = 0; step < columns; ++step)
            terrain.ShiftPositiveX();
        EXPECT_EQ(terrain.GetCurrentChunkIndex(), start) << columns << " columns";
        for (int i = 0; i < columns * 3; ++i) {
            glm::vec3 after = positionOf(terrain, i);
            EXPECT_NEAR(after.x - before[static_cast<size_t>(i)].x, static_cast<float>(columns) * 51.2f, 1e-3f);
            EXPECT_EQ(after.z, before[static_cast<size_t>(i)].z);
        }
        expectRing(terrain, columns, 3);
    }
}

// Indices, transform objects and the copies handed out stay tied to the same chunks.
TEST(TerrainTest, ChunksKeepTheirIndexAndTransformThroughShifts)
{
    Terrain terrain(3, 3, nullptr, kChunk);
    std::vector<TerrainChunk> first = terrain.GetChunks();
    // These copies are taken before the moves; their transform pointers must still name the live
    // transforms afterwards.
    TerrainChunk current = terrain.GetCurrentChunk();

    terrain.Update(at(30.0f, -30.0f));
    terrain.Update(at(90.0f, -90.0f));

    std::vector<TerrainChunk> later = terrain.GetChunks();
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(later[i].GetTransform(), first[i].GetTransform()) << "chunk " << i;
    // current was copied from chunk 4 before the moves, yet through its pointer it sees chunk 4's
    // new position.
    EXPECT_EQ(current.GetTransform(), later[4].GetTransform());
    EXPECT_EQ(current.GetTransform()->getLocalPosition(), later[4].GetTransform()->getLocalPosition());
    // This confirms chunk 4 really moved, so the position check above is not met by an unmoved
    // chunk.
    EXPECT_NE(current.GetTransform()->getLocalPosition(), glm::vec3(0.0f));
    EXPECT_EQ(current.GetTransform()->getModelMatrix(),
              glm::translate(glm::mat4(1.0f), current.GetTransform()->getLocalPosition()));
    expectRing(terrain, 3, 3);
}

TEST(TerrainTest, MovedTerrainKeepsItsTransformsInPlace)
{
    Terrain original(3, 3, nullptr, kChunk);
    TerrainChunk held = original.GetChunks()[0];
    Terrain moved(std::move(original));
    // After the move-construction, the held copy still points at chunk 0's transform.
    EXPECT_EQ(moved.GetChunks()[0].GetTransform(), held.GetTransform());
    moved.ShiftPositiveX();
    // A shift of the moved terrain shows through the held copy: chunk 0 goes from −51.2 to 102.4.
    EXPECT_FLOAT_EQ(held.GetTransform()->getLocalPosition().x, 2.0f * 51.2f);
}

TEST(TerrainTest, OneColumnMovesByOneChunkAndKeepsItsCentre)
{
    Terrain terrain(1, 1, nullptr, kChunk);
    EXPECT_EQ(terrain.GetCurrentChunkIndex(), 0);
    // With one chunk, that chunk is both back and front, so a +x shift moves it by one chunk and
    // it stays current.
    terrain.ShiftPositiveX();
    EXPECT_EQ(terrain.GetCurrentChunkIndex(), 0);
    EXPECT_FLOAT_EQ(currentPosition(terrain).x, 51.2f);
    // Relative to (51.2, 0): x differs by 0 and stays, while z differs by −30 < −25.6 and shifts.
    terrain.Update(at(51.2f, -30.0f));
    EXPECT_EQ(currentPosition(terrain), glm::vec3(51.2f, 0.0f, -51.2f));
}

// An even count would have one chunk as both back and front, so a shift would stack two chunks.
TEST(TerrainTest, EvenAndNonPositiveCountsBecomeTheNextValidRing)
{
    const struct {
        int columns, rows;
        int chunks, current;
    } cases[] = {{2, 3, 9, 4}, {3, 4, 15, 7}, {0, 3, 3, 1}, {3, 0, 3, 1}, {-1, 3, 3, 1}, {3, -3, 3, 1}};
    for (const auto& c : cases) {
        Terrain terrain(c.columns, c.rows, nullptr, kChunk);
        EXPECT_EQ(terrain.GetChunks().size(), static_cast<size_t>(c.chunks)) << c.columns << " × " << c.rows;
        EXPECT_EQ(terrain.GetCurrentChunkIndex(), c.current) << c.columns << " × " << c.rows;
        EXPECT_EQ(currentPosition(terrain), glm::vec3(0.0f)) << c.columns << " × " << c.rows;
        // Every chunk stands on a place of its own.
        std::vector<TerrainChunk> chunks = terrain.GetChunks();
        for (size_t i = 0; i < chunks.size(); ++i)
            for (size_t j = i + 1; j < chunks.size(); ++j)
                EXPECT_NE(chunks[i].GetTransform()->getLocalPosition(), chunks[j].GetTransform()->getLocalPosition());
    }
}

// Only this fixture derives from GlTest; it is the one test that constructs a Mesh, while the rest
// pass nullptr.
class TerrainMeshTest : public GlTest {};

TEST_F(TerrainMeshTest, EveryChunkDrawsTheOneSharedMesh)
{
    std::vector<Vertex> vertices;
    std::vector<unsigned int> indices;
    // Empty vertex and index lists are enough, since only the mesh's address is compared.
    Mesh plane(vertices, indices);
    Terrain terrain(3, 3, &plane, kChunk);
    // Updating first means the check also covers chunks that have been shifted.
    terrain.Update(at(40.0f, 40.0f));
    for (const TerrainChunk& chunk : terrain.GetChunks())
        EXPECT_EQ(chunk.GetMesh(), &plane);
    EXPECT_EQ(terrain.GetCurrentChunk().GetMesh(), &plane);
}

// A long frame: after a stall (a debugger, a suspended machine) the car has gone many chunks at
// once, and the ring must be around it, with its track under it, in that very frame. Positions that
// no ring can reach end the chase instead of looping.
#include "AppTest.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <limits>

namespace {

using StallTest = AppTest;

// The nine chunks lie one chunk apart on a 3 x 3 square around the current one.
void expectRingAround(const Terrain& terrain, glm::vec3 centre, glm::vec2 chunkSize)
{
    int found[3][3] = {};
    for (const TerrainChunk& chunk : terrain.GetChunks()) {
        glm::vec3 rel = chunk.GetTransform()->getLocalPosition() - centre;
        glm::vec2 offset = glm::vec2(rel.x, rel.z) / chunkSize;  // in chunks, along x and z
        int column = static_cast<int>(std::lround(offset.x)) + 1;
        int row = static_cast<int>(std::lround(offset.y)) + 1;
        ASSERT_TRUE(column >= 0 && column < 3 && row >= 0 && row < 3) << "a chunk off the ring";
        EXPECT_NEAR(offset.x, static_cast<float>(column - 1), 1e-2f);
        EXPECT_NEAR(offset.y, static_cast<float>(row - 1), 1e-2f);
        ++found[row][column];
    }
    for (auto& row : found)
        for (int count : row)
            EXPECT_EQ(count, 1) << "two chunks in one place, or a hole";
}

} // namespace

TEST_F(StallTest, TwentySecondFrameAtTopSpeedEndsInTheMiddleChunkOnItsTrack)
{
    for (float heading : {0.0f, 45.0f, 135.0f, 200.0f, 290.0f}) {
        SCOPED_TRACE(heading);
        glm::vec3 start = car.transform.getLocalPosition();
        car.transform.setLocalRotation(glm::vec3(0.0f, heading, 0.0f));
        car.speed = car.maxSpeed;
        carInput = glm::vec2(0.0f, 1.0f);
        step(20.0f);

        glm::vec3 at = car.transform.getLocalPosition();
        ASSERT_GT(glm::distance(at, start), 700.0f) << "the car did not drive through the stall";
        Terrain& terrain = terrainScene().terrain;
        glm::vec3 centre = terrain.GetCurrentChunk().GetTransform()->getLocalPosition();
        const glm::vec2 chunkSize = terrainScene().chunkSize;
        EXPECT_LE(std::abs(at.x - centre.x), chunkSize.x / 2.0f);
        EXPECT_LE(std::abs(at.z - centre.z), chunkSize.y / 2.0f);
        expectRingAround(terrain, centre, chunkSize);

        // The brush's middle, under the car, in the current chunk's map.
        const size_t current = static_cast<size_t>(terrain.GetCurrentChunkIndex());
        const glm::ivec2 pixel = tracePixel(current, at);
        ASSERT_TRUE(pixel.x >= 0 && pixel.x < traceMapResolution.x && pixel.y >= 0 && pixel.y < traceMapResolution.y);
        EXPECT_GT(terrainScene().traceMaps[current].GetData()[traceIndex(pixel)], 0.5f) << "no track under the car";
    }
}

TEST_F(StallTest, PositionsNoRingCanReachEndTheFrame)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = std::numeric_limits<float>::max();
    const glm::vec3 positions[] = {{nan, 0.0f, nan}, {inf, 0.0f, 0.0f}, {0.0f, 0.0f, -inf},
                                   {1e30f, 0.0f, 1e30f}, {huge, 0.0f, -huge}};
    for (glm::vec3 position : positions) {
        SCOPED_TRACE(::testing::Message() << position.x << ", " << position.z);
        car.transform.setLocalPosition(position);
        car.speed = 0.0f;
        carInput = glm::vec2(0.0f);
        // The update phase makes no GL call, so it can run where a chase without end is seen.
        std::future<void> frame = std::async(std::launch::async, [this] { step(0.0f); });
        if (frame.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            std::fprintf(stderr, "FAILED: the frame at (%g, %g) does not end\n", position.x, position.z);
            std::fflush(stderr);
            std::_Exit(1);
        }

        Terrain& terrain = terrainScene().terrain;
        glm::vec3 centre = terrain.GetCurrentChunk().GetTransform()->getLocalPosition();
        ASSERT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.z));
        expectRingAround(terrain, centre, terrainScene().chunkSize);
    }
}

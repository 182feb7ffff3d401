// The car in its own track, in the frames the whole program draws: a full track presses the snow
// down to the plane the car stands on however high the snow lies there, so a car parked on the
// highest snow shows at its wheels; a track's middle lies below the snow beside it, also where the
// snow is low, and the snow beside it does not move.
#include "AppTest.h"

#include "terrain/SnowShape.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

const int kWidth = static_cast<int>(windowWidth);
const int kHeight = static_cast<int>(windowHeight);
const float kStep = 0.1f;        // fixed time step, seconds

class TrackLookTest : public AppTest {
protected:
    // Where the middle chunk's height map, as the program generated it, is highest: the world x
    // and z of that texel's centre (the middle chunk is centred on the origin at start).
    glm::vec2 highestSnow()
    {
        const std::vector<unsigned char> bytes = heightMapBytes(4);
        const size_t top = static_cast<size_t>(std::max_element(bytes.begin(), bytes.end()) - bytes.begin());
        EXPECT_GT(bytes[top], 200) << "a height map with no hill to stand on";
        // Column c runs along world x and row r along world z, from the chunk's corner.
        const size_t side = static_cast<size_t>(heightmapSize);
        const glm::vec2 texel(static_cast<float>(top % side), static_cast<float>(top / side));
        const glm::vec2 chunk = terrainScene().chunkSize;
        return (texel + 0.5f) * chunk / static_cast<float>(heightmapSize) - chunk / 2.0f;
    }

    // The car standing at `at`, facing `heading` degrees, stamped there by a few still frames.
    void park(glm::vec2 at, float heading)
    {
        car = Car();
        car.transform.setLocalPosition(glm::vec3(at.x, 0.0f, at.y));
        car.transform.setLocalRotation(glm::vec3(0.0f, heading, 0.0f));
        carInput = glm::vec2(0.0f);
        for (int i = 0; i < 3; ++i)
            step(kStep);
    }

    // The free camera `height` units above a point, looking down on it as steeply as it can: it
    // tilts at most 89 degrees, so it stands back along `yaw`.
    void lookDownOn(glm::vec2 point, float height, float yaw)
    {
        const glm::vec2 along(std::cos(glm::radians(yaw)), std::sin(glm::radians(yaw)));
        const glm::vec2 eye = point - along * (height * std::tan(glm::radians(1.0f)));
        camera.setFree();
        camera.setPosition(glm::vec3(eye.x, height, eye.y));
        camera.setYaw(yaw);
        camera.setPitch(-89.0f);
    }

    // The height of the snow straight below a point, seen from above through the frame's depth.
    float snowHeightBelow(glm::vec2 point, float yaw)
    {
        lookDownOn(point, 15.0f, yaw);
        app->render();

        float depth = 1.0f;
        glReadBuffer(GL_BACK);
        glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        const glm::vec4 ndc(2.0f * (kWidth / 2 + 0.5f) / kWidth - 1.0f, 2.0f * (kHeight / 2 + 0.5f) / kHeight - 1.0f,
                            2.0f * depth - 1.0f, 1.0f);
        const glm::vec4 world = glm::inverse(camera.getProjectionMatrix() * camera.getViewMatrix()) * ndc;
        EXPECT_LT(depth, 1.0f) << "no snow below " << point.x << ", " << point.y;
        return world.y / world.w;
    }
};

// Points of the car, in its own frame (tools/make_car.cpp), that a view must show.
struct CarView {
    const char* name;
    float heightWeight;
    float eyeHeight;  // 0: the program's own orbit view
    std::vector<glm::vec3> points;
};

} // namespace

// Parked on the highest snow, in two headings, the car's pixels at its wheels (and, in the
// program's orbit view, at its roof) are the car's: the frame changes there when the car is taken
// out of it.
TEST_F(TrackLookTest, CarParkedOnTheHighestSnowShowsAtItsWheels)
{
    const glm::vec2 top = highestSnow();
    // The wheel hubs' outer faces: track 0.8 plus half a tyre, axles 1.3 ahead and behind, hub
    // height 0.33. Seen from above, the body over each wheel.
    const std::vector<glm::vec3> wheels = {
        {0.92f, 0.33f, 1.3f}, {-0.92f, 0.33f, 1.3f}, {0.92f, 0.33f, -1.3f}, {-0.92f, 0.33f, -1.3f}};
    // The orbit looks down at 35 degrees, so the near wall of the track, as high as the snow around
    // it, hides the lower body on the near side; the roof, 1.4 units up, is lower than that snow and
    // shows only from inside a track.
    const std::vector<glm::vec3> roof = {{0.0f, 1.4f, -0.65f}};
    const CarView views[] = {
        {"Terrain Height 2, from above", 2.0f, 8.0f, wheels},
        {"Terrain Height 10, from above", 10.0f, 14.0f, wheels},
        {"Terrain Height 2, the program's orbit view", 2.0f, 0.0f, roof},
    };
    for (const CarView& view : views) {
        for (float heading : {0.0f, 35.0f}) {
            SCOPED_TRACE(std::string(view.name) + ", heading " + std::to_string(heading));
            terrainScene().terrainMaterial.heightWeight = view.heightWeight;
            if (view.eyeHeight > 0.0f)
                lookDownOn(top, view.eyeHeight, 0.0f);
            else
                setCameraMode(2);
            park(top, heading);

            app->render();
            const glm::mat4 clipFromCar =
                camera.getProjectionMatrix() * camera.getViewMatrix() * car.transform.getModelMatrix();
            std::vector<glm::ivec2> pixels;
            std::vector<std::vector<unsigned char>> withCar;
            for (const glm::vec3& point : view.points) {
                const glm::vec4 clip = clipFromCar * glm::vec4(point, 1.0f);
                const glm::vec2 ndc = glm::vec2(clip) / clip.w;
                const glm::ivec2 pixel((ndc.x * 0.5f + 0.5f) * kWidth, (ndc.y * 0.5f + 0.5f) * kHeight);
                ASSERT_TRUE(pixel.x >= 1 && pixel.x < kWidth - 1 && pixel.y >= 1 && pixel.y < kHeight - 1);
                pixels.push_back(pixel);
                withCar.push_back(readBackBufferRgb(pixel.x - 1, pixel.y - 1, 3, 3));
            }

            // The same frame without the car: drawn again only, so the camera and the tracks stay.
            car.transform.setLocalPosition(glm::vec3(top.x, -1000.0f, top.y));
            app->render();
            for (size_t i = 0; i < pixels.size(); ++i) {
                const std::vector<unsigned char> withoutCar = readBackBufferRgb(pixels[i].x - 1, pixels[i].y - 1, 3, 3);
                for (size_t p = 0; p < withoutCar.size(); p += 3) {
                    const bool carShows = withCar[i][p] != withoutCar[p] || withCar[i][p + 1] != withoutCar[p + 1] ||
                                          withCar[i][p + 2] != withoutCar[p + 2];
                    EXPECT_TRUE(carShows) << "snow over point " << i << " at pixel " << pixels[i].x << ", " << pixels[i].y;
                }
            }
        }
    }
}

// A short drive from the highest snow toward the middle of the chunk: under its path the snow
// lies at min(height - track depth, 0), where height is the untouched snow there, and beside the
// path the snow has not moved at all. With the height at 0 the whole field is flat at the car's
// plane, and the track still lies a track depth below it.
TEST_F(TrackLookTest, TrackMiddleLiesBelowTheSnowBesideItWhateverTheHeight)
{
    const glm::vec2 top = highestSnow();
    const glm::vec2 toCentre = glm::normalize(-top);
    const float heading = glm::degrees(std::atan2(toCentre.x, toCentre.y));  // forward is (sin, cos)
    const float yaw = glm::degrees(std::atan2(toCentre.y, toCentre.x));      // the camera's yaw along it
    const glm::vec2 side(-toCentre.y, toCentre.x);
    // On the path, clear of the car at its start and end; beside it, beyond the brush's reach.
    const glm::vec2 middles[] = {top + toCentre * 3.5f, top + toCentre * 6.0f};
    const glm::vec2 besides[] = {top + toCentre * 4.75f + side * 3.5f, top + toCentre * 4.75f - side * 3.5f};

    for (float heightWeight : {0.0f, 2.0f, 10.0f}) {
        SCOPED_TRACE("Terrain Height " + std::to_string(heightWeight));
        restart();
        terrainScene().terrainMaterial.heightWeight = heightWeight;
        park(top, heading);

        std::vector<float> middleBefore, besideBefore;
        for (glm::vec2 p : middles)
            middleBefore.push_back(snowHeightBelow(p, yaw));
        for (glm::vec2 p : besides)
            besideBefore.push_back(snowHeightBelow(p, yaw));

        car.speed = 5.0f;
        carInput = glm::vec2(0.0f, 1.0f);
        while (glm::distance(glm::vec2(car.transform.getLocalPosition().x, car.transform.getLocalPosition().z), top) < 10.0f)
            step(kStep);
        carInput = glm::vec2(0.0f);
        car.speed = 0.0f;

        std::vector<float> middleAfter, besideAfter;
        for (size_t i = 0; i < std::size(middles); ++i) {
            const float before = middleBefore[i];
            middleAfter.push_back(snowHeightBelow(middles[i], yaw));
            EXPECT_NEAR(middleAfter.back(), std::min(before - snowTrackDepth, 0.0f), 0.03f)
                << "track middle " << i << ", untouched snow at " << before;
            if (heightWeight > 0.0f) {
                EXPECT_GT(before, snowTrackDepth) << "the drive is meant to cross snow higher than a track is deep";
            }
        }
        for (size_t i = 0; i < std::size(besides); ++i) {
            besideAfter.push_back(snowHeightBelow(besides[i], yaw));
            EXPECT_EQ(besideAfter.back(), besideBefore[i]) << "the snow beside the track moved, " << i;
        }
        for (float beside : besideAfter)
            for (float middle : middleAfter)
                EXPECT_GT(beside, middle + 0.1f) << "a track middle not below the snow beside it";
    }
}

// The frame's savings change no pixel: a scripted drive drawn with every saving on gives the same
// framebuffer, byte for byte, in every frame, as the drive drawn with each saving off (every chunk
// whole, every trace map uploaded whole, the whole particle pool sorted) and with all of them off.
#include "AppTest.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

const int kWidth = static_cast<int>(windowWidth);
const int kHeight = static_cast<int>(windowHeight);
const float kStep = 0.1f;  // fixed time step of the scripted drive, seconds

struct Savings {
    bool terrainPatches;
    bool traceUploads;
    bool particleSort;
};

using Frame = std::vector<unsigned char>;

// A drive that starts at speed, crosses chunk borders along z and then x, turns both ways, orbits
// round the car, draws two frames in wire frame, pitches the orbit down to its lowest (the horizon
// in view), raises Terrain Height to the slider's maximum, and cycles through the free, follow and
// orbit cameras.
void scriptedDrive(Application& app, GLFWwindow* window, int frame)
{
    TerrainScene& terrain = app.scene->terrainScene;
    if (frame == 0) {
        car.speed = 30.0f;
        carInput = glm::vec2(0.0f, 1.0f);
    }
    if (frame >= 10 && frame < 18)
        carInput = glm::vec2(1.0f, 1.0f);  // a right turn
    if (frame == 18)
        carInput = glm::vec2(0.0f, 1.0f);
    if (frame >= 4 && frame < 12)
        camera.setOrbitYaw(camera.getOrbitYaw() + 20.0f);
    if (frame == 7 || frame == 9)
        keyCallback(window, GLFW_KEY_M, 0, GLFW_PRESS, 0);  // two frames in wire frame
    if (frame >= 12 && frame < 16)
        camera.setOrbitPitch(camera.getOrbitPitch() - 8.0f);  // down to the limit of 20 degrees
    if (frame >= 14 && frame < 20)
        terrain.terrainMaterial.heightWeight = std::min(30.0f, terrain.terrainMaterial.heightWeight + 6.0f);
    if (frame == 20) {
        keyCallback(window, GLFW_KEY_C, 0, GLFW_PRESS, 0);  // orbit to free
        mouseCallback(window, 0.0, 0.0);
    }
    if (frame > 20 && frame < 24)
        mouseCallback(window, 60.0 * (frame - 20), -150.0 * (frame - 20));  // look up to the horizon, then right
    if (frame >= 21 && frame < 26)
        cameraMoveInput = glm::vec2(0.5f, 1.0f);
    if (frame == 26) {
        cameraMoveInput = glm::vec2(0.0f);
        keyCallback(window, GLFW_KEY_C, 0, GLFW_PRESS, 0);  // free to follow
        carInput = glm::vec2(-1.0f, 1.0f);                  // a left turn
    }
    if (frame == 31) {
        keyCallback(window, GLFW_KEY_C, 0, GLFW_PRESS, 0);  // follow to orbit, at its start pitch
        carInput = glm::vec2(0.0f, 1.0f);
    }
    if (frame >= 33)
        camera.setOrbitPitch(20.0f);
}

const int kFrames = 36;

class FrameIdentityTest : public AppTest {
protected:
    FrameIdentityTest() : AppTest(false) {}

    // Every frame of the drive, from a fresh start: the program's globals reset and the snow's
    // random sequence started again.
    struct Drive {
        std::vector<Frame> frames;
        std::set<int> chunksEntered;
        std::set<CameraMode> cameras;
        float mostHeight = 0.0f;
    };

    Drive drive(const Savings& savings)
    {
        restart();
        Drive run;
        terrainScene().savings = {savings.terrainPatches, savings.traceUploads};
        app->scene->snowScene.particleSystem.sortLivingOnly = savings.particleSort;

        for (int frame = 0; frame < kFrames; ++frame) {
            scriptedDrive(*app, window, frame);
            step(kStep);
            app->render();
            run.frames.push_back(readBackBufferRgb(0, 0, kWidth, kHeight));
            run.chunksEntered.insert(terrainScene().terrain.GetCurrentChunkIndex());
            run.cameras.insert(camera.getMode());
            run.mostHeight = std::max(run.mostHeight, terrainScene().terrainMaterial.heightWeight);
        }
        app->programs->planeProgram.destroy();  // the application deletes the basic program itself
        return run;
    }
};

// Where two frames differ, if they do: the count of differing bytes and the first one's pixel.
std::string difference(const Frame& expected, const Frame& actual)
{
    size_t count = 0;
    size_t first = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] != actual[i]) {
            if (count == 0)
                first = i;
            ++count;
        }
    }
    if (count == 0)
        return "";
    const size_t pixel = first / 3;
    return std::to_string(count) + " bytes differ, the first at pixel (" + std::to_string(pixel % kWidth) + ", " +
           std::to_string(pixel / kWidth) + ")";
}

} // namespace

struct LongWayCase {
    const char* name;
    Savings savings;
};

// The drive with every saving on against the same drive with each saving off in turn, and with all
// of them off together.
TEST_F(FrameIdentityTest, EachSavingAndAllTogetherDrawTheSameFramesAsTheLongWay)
{
    const Drive saved = drive({true, true, true});
    // The script does what it claims: borders crossed, every camera used, the height at its top.
    EXPECT_GE(saved.chunksEntered.size(), 3u);
    EXPECT_EQ(saved.cameras.size(), 3u);
    EXPECT_EQ(saved.mostHeight, 30.0f);
    EXPECT_NE(saved.frames.front(), saved.frames.back());

    const LongWayCase cases[] = {
        {"every chunk drawn whole", {false, true, true}},
        {"every trace map uploaded whole", {true, false, true}},
        {"the whole particle pool sorted", {true, true, false}},
        {"every saving off", {false, false, false}},
    };
    for (const LongWayCase& c : cases) {
        const Drive longWay = drive(c.savings);
        ASSERT_EQ(longWay.frames.size(), saved.frames.size()) << c.name;
        for (size_t frame = 0; frame < saved.frames.size(); ++frame)
            EXPECT_EQ(difference(longWay.frames[frame], saved.frames[frame]), "") << c.name << ", frame " << frame;
    }
}

// The window callbacks with events as GLFW delivers them: held keys from the X server, and cursor,
// scroll and repeat events handed to the callbacks as GLFW hands them over.
#include "app/Input.h"

#include "ProgramGlobals.h"
#include "support/VectorNear.h"

#include "support/GlContext.h"
#include "support/XInput.h"

#include <X11/keysym.h>

#include <glm/gtc/constants.hpp>

#include <cmath>
#include <initializer_list>

namespace {

// A visible window with the program's key callback, which X can focus.
GLFWwindow* inputWindow()
{
    static GLFWwindow* window = [] {
        sharedGlWindow();  // initialises GLFW
        // Resets the hints that earlier window creation may have left, so that this window is
        // visible and X can give it focus.
        glfwDefaultWindowHints();
        // No client API context is made for this window; the tests only need its key events, and
        // the GL context of the shared window stays apart.
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        GLFWwindow* created = glfwCreateWindow(320, 240, "Kelvarin input", nullptr, nullptr);
        // Only the key callback is installed; the cursor and scroll tests call the program's
        // callbacks directly instead of going through X.
        glfwSetKeyCallback(created, keyCallback);
        focusWindow(created);
        return created;
    }();
    // The lambda runs on the first call only, so every test in the process shares this one focused
    // window, and it is never destroyed here.
    return window;
}

void pumpEvents()
{
    // A key sent to the X server reaches GLFW only when events are polled; several polls let the
    // event arrive before the test reads the globals.
    for (int i = 0; i < 5; ++i)
        glfwPollEvents();
}

// Keys go down one at a time, each followed by polling, so the callback sees a combination build
// up key by key and the keys stay held until released.
void press(std::initializer_list<unsigned long> keys)
{
    for (unsigned long key : keys) {
        sendKey(key, true);
        pumpEvents();
    }
}

void release(std::initializer_list<unsigned long> keys)
{
    for (unsigned long key : keys) {
        sendKey(key, false);
        pumpEvents();
    }
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window outlives each test, so the globals are reset here rather than the window
        // rebuilt.
        window = inputWindow();
        ASSERT_NE(window, nullptr);
        resetProgramGlobals();
        // Mode 2 gives the orbit camera, which the preset and mouse tests assert as their starting
        // point.
        setCameraMode(2);
    }
    void TearDown() override
    {
        // Releases every movement key any test may hold, so that a failed test leaves no key down
        // in the X server for the next one.
        release({XK_w, XK_a, XK_s, XK_d, XK_Up, XK_Down, XK_Left, XK_Right});
    }

    GLFWwindow* window = nullptr;
};

} // namespace

TEST_F(InputTest, HeldKeysMakeTheCarInput)
{
    // The keys held together and the car input they must give; opposite keys cancel, as w with s
    // gives (0, 0).
    struct Case {
        std::initializer_list<unsigned long> held;
        glm::vec2 expected;
    } cases[] = {
        {{XK_w}, {0, 1}},        {{XK_s}, {0, -1}},       {{XK_a}, {-1, 0}},        {{XK_d}, {1, 0}},
        {{XK_w, XK_a}, {-1, 1}}, {{XK_w, XK_s}, {0, 0}}, {{XK_a, XK_d}, {0, 0}},   {{XK_s, XK_d}, {1, -1}},
    };
    for (const Case& c : cases) {
        press(c.held);
        EXPECT_EQ(carInput, c.expected) << "held " << c.held.size() << " keys, expected " << c.expected.x << ","
                                        << c.expected.y;
        release(c.held);
        // Back to zero once all keys are up, so the input is rebuilt from the keys still held, not
        // accumulated.
        EXPECT_EQ(carInput, glm::vec2(0.0f));
    }
}

TEST_F(InputTest, ReleasingOneKeyKeepsTheOther)
{
    press({XK_w, XK_a});
    release({XK_a});
    EXPECT_EQ(carInput, glm::vec2(0.0f, 1.0f));
    press({XK_Up, XK_Right});
    EXPECT_EQ(cameraMoveInput, glm::vec2(1.0f, 1.0f));
    release({XK_Up});
    EXPECT_EQ(cameraMoveInput, glm::vec2(1.0f, 0.0f));
    // Right is still held, so Left cancels it to x = 0; Down then gives y = -1 because Up was
    // released.
    press({XK_Left});
    EXPECT_EQ(cameraMoveInput, glm::vec2(0.0f, 0.0f));
    press({XK_Down});
    EXPECT_EQ(cameraMoveInput, glm::vec2(0.0f, -1.0f));
}

TEST_F(InputTest, EscapeTogglesTheSettingsAndTheCursor)
{
    press({XK_Escape});
    release({XK_Escape});
    EXPECT_TRUE(showSettings);
    EXPECT_EQ(glfwGetInputMode(window, GLFW_CURSOR), GLFW_CURSOR_NORMAL);
    press({XK_Escape});
    release({XK_Escape});
    EXPECT_FALSE(showSettings);
    EXPECT_EQ(glfwGetInputMode(window, GLFW_CURSOR), GLFW_CURSOR_DISABLED);
}

TEST_F(InputTest, RepeatEventsChangeNothing)
{
    // Calls the callback directly, bypassing X, so that the repeat and release actions below
    // arrive with nothing in between.
    keyCallback(window, GLFW_KEY_M, 0, GLFW_PRESS, 0);
    ASSERT_TRUE(wireframe);
    keyCallback(window, GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
    ASSERT_TRUE(showSettings);
    CameraMode mode = camera.getMode();
    carInput = glm::vec2(0.5f, 0.5f);  // a value no rebuild could give
    cameraMoveInput = glm::vec2(0.5f, 0.5f);

    // Each key is sent as a repeat only; none of them toggles or rebuilds anything.
    for (int key : {GLFW_KEY_M, GLFW_KEY_ESCAPE, GLFW_KEY_C, GLFW_KEY_W, GLFW_KEY_D, GLFW_KEY_UP})
        keyCallback(window, key, 0, GLFW_REPEAT, 0);
    EXPECT_TRUE(wireframe);
    EXPECT_TRUE(showSettings);
    EXPECT_EQ(camera.getMode(), mode);
    EXPECT_EQ(carInput, glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(cameraMoveInput, glm::vec2(0.5f, 0.5f));

    // Releases of the toggle keys do nothing either; other keys are ignored.
    keyCallback(window, GLFW_KEY_M, 0, GLFW_RELEASE, 0);
    keyCallback(window, GLFW_KEY_Q, 0, GLFW_PRESS, 0);
    EXPECT_TRUE(wireframe);
    EXPECT_EQ(carInput, glm::vec2(0.5f, 0.5f));
    // Closes the settings again, as the second Escape press does in the toggle test, putting the
    // shared window's cursor back.
    keyCallback(window, GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
}

TEST_F(InputTest, CCyclesThePresetsFromOrbit)
{
    ASSERT_EQ(camera.getMode(), CameraMode::Orbit);
    // The car is placed far from the origin so that the free preset's fixed position shows it does
    // not follow the car.
    car.transform.setLocalPosition(glm::vec3(40.0f, 0.0f, -12.0f));

    keyCallback(window, GLFW_KEY_C, 0, GLFW_PRESS, 0);
    EXPECT_EQ(camera.getMode(), CameraMode::Free);
    EXPECT_TRUE(near(camera.getPosition(), glm::vec3(0.0f, 5.0f, 5.0f), 1e-4f));  // wherever the car is
    EXPECT_FLOAT_EQ(camera.getYaw(), -90.0f);
    EXPECT_FLOAT_EQ(camera.getPitch(), -45.0f);

    keyCallback(window, GLFW_KEY_C, 0, GLFW_PRESS, 0);
    EXPECT_EQ(camera.getMode(), CameraMode::Follow);
    EXPECT_FLOAT_EQ(camera.getYaw(), 90.0f);
    EXPECT_FLOAT_EQ(camera.getPitch(), 0.0f);
    // The follow position comes from update: (40, 0, -12) plus (0, 2, 0.5) gives (40, 2, -11.5).
    camera.update();
    EXPECT_TRUE(near(camera.getPosition(), glm::vec3(40.0f, 2.0f, -11.5f), 1e-4f));

    // A yaw set before the switch shows that entering orbit resets it to the preset's -90.
    camera.setOrbitYaw(10.0f);
    keyCallback(window, GLFW_KEY_C, 0, GLFW_PRESS, 0);
    EXPECT_EQ(camera.getMode(), CameraMode::Orbit);
    EXPECT_FLOAT_EQ(camera.getOrbitYaw(), -90.0f);
    EXPECT_FLOAT_EQ(camera.getOrbitPitch(), 45.0f);
    camera.setOrbitPitch(5.0f);
    EXPECT_FLOAT_EQ(camera.getOrbitPitch(), 20.0f) << "the orbit preset's lower limit";
}

TEST_F(InputTest, TheFirstCursorEventTurnsNothing)
{
    // The first event only records the cursor and clears firstMouse, so the jump from wherever the
    // cursor was turns nothing.
    mouseCallback(window, 640.0, 360.0);
    EXPECT_FLOAT_EQ(camera.getOrbitYaw(), -90.0f);
    EXPECT_FLOAT_EQ(camera.getOrbitPitch(), 45.0f);
    EXPECT_FALSE(firstMouse);
    EXPECT_FLOAT_EQ(lastX, 640.0f);
    EXPECT_FLOAT_EQ(lastY, 360.0f);
}

TEST_F(InputTest, MouseLookByMode)
{
    // Primes the last position so the next event counts as movement.
    mouseCallback(window, 100.0, 100.0);

    // Orbit: right lowers the orbit yaw, up lowers the orbit pitch.
    mouseCallback(window, 120.0, 90.0);
    EXPECT_NEAR(camera.getOrbitYaw(), -92.0f, 1e-4f);
    EXPECT_NEAR(camera.getOrbitPitch(), 44.0f, 1e-4f);

    setCameraMode(0);
    mouseCallback(window, 130.0, 80.0);
    EXPECT_NEAR(camera.getYaw(), -89.0f, 1e-4f);
    EXPECT_NEAR(camera.getPitch(), -44.0f, 1e-4f);
    // 2080 pixels up would turn 208 degrees; the free pitch stops at 89.
    mouseCallback(window, 130.0, -2000.0);
    EXPECT_FLOAT_EQ(camera.getPitch(), 89.0f);
    // 36000 pixels left is 3600 degrees, ten full turns, so the yaw wraps back to -89.
    mouseCallback(window, 130.0 - 36000.0, -2000.0);
    EXPECT_NEAR(camera.getYaw(), -89.0f, 1e-2f) << "a full turn wraps, keeping the sign";

    setCameraMode(1);
    float yaw = camera.getYaw();
    // Entering follow set the pitch to 0; 10 pixels down gives -1, while the 100 pixels right
    // leave the yaw alone.
    mouseCallback(window, 230.0, -1990.0);
    EXPECT_FLOAT_EQ(camera.getYaw(), yaw) << "follow mode turns the pitch only";
    EXPECT_NEAR(camera.getPitch(), -1.0f, 1e-4f);
}

TEST_F(InputTest, WithTheSettingsShownTheCursorIsTrackedButTurnsNothing)
{
    mouseCallback(window, 100.0, 100.0);
    showSettings = true;
    // The position is still recorded, so on closing only the 10 pixels after 400 count, giving -90
    // - 1 = -91.
    mouseCallback(window, 400.0, 300.0);
    EXPECT_FLOAT_EQ(camera.getOrbitYaw(), -90.0f);
    EXPECT_FLOAT_EQ(lastX, 400.0f);
    EXPECT_FLOAT_EQ(lastY, 300.0f);
    showSettings = false;
    mouseCallback(window, 410.0, 300.0);
    EXPECT_NEAR(camera.getOrbitYaw(), -91.0f, 1e-4f) << "only the movement after closing counts";
}

TEST_F(InputTest, ScrollZoomsWithinItsLimits)
{
    // One step up narrows 45 to 44; the next steps are clamped to 1 and 100.
    scrollCallback(window, 0.0, 1.0);
    EXPECT_FLOAT_EQ(camera.getFov(), 44.0f);
    showSettings = true;
    scrollCallback(window, 3.0, -2.0);
    EXPECT_FLOAT_EQ(camera.getFov(), 46.0f) << "scrolling works with the settings shown; x is ignored";
    scrollCallback(window, 0.0, 100.0);
    EXPECT_FLOAT_EQ(camera.getFov(), 1.0f);
    scrollCallback(window, 0.0, -500.0);
    EXPECT_FLOAT_EQ(camera.getFov(), 100.0f);
}

TEST_F(InputTest, SteeringStepMovesTheFreeCameraPerFrameAndTurnsTheFollowCamera)
{
    setCameraMode(0);
    cameraMoveInput = glm::vec2(1.0f, 1.0f);
    // Front and right are taken before moving; moving does not turn the camera, so each step adds
    // 0.1 along both.
    glm::vec3 front = camera.getFront();
    glm::vec3 right = camera.getRight();
    driveAndSteer(0.5f);
    EXPECT_TRUE(near(camera.getPosition(), glm::vec3(0.0f, 5.0f, 5.0f) + front * 0.1f + right * 0.1f, 1e-4f));
    driveAndSteer(0.001f);  // the step is per frame, whatever the time step
    EXPECT_TRUE(near(camera.getPosition(), glm::vec3(0.0f, 5.0f, 5.0f) + front * 0.2f + right * 0.2f, 1e-4f));

    setCameraMode(1);
    // A car yaw of 30 turns the follow camera from the preset's 90 to 60, and its offset from the
    // car stays (0, 2, 0.5).
    car.transform.setLocalRotation(glm::vec3(0.0f, 30.0f, 0.0f));
    driveAndSteer(0.0f);
    EXPECT_FLOAT_EQ(camera.getYaw(), 60.0f);
    EXPECT_TRUE(near(camera.getPosition(), car.transform.getLocalPosition() + glm::vec3(0.0f, 2.0f, 0.5f), 1e-4f));
}

TEST_F(InputTest, DrivingHappensInEveryModeAndBeforeTheCameraIsPlaced)
{
    carInput = glm::vec2(0.0f, 1.0f);
    driveAndSteer(1.0f);
    EXPECT_NEAR(car.speed, 1.86f, 1e-5f);
    // Taken after the step: the camera matches this target only if the car moved before the camera
    // was placed.
    glm::vec3 target = car.transform.getLocalPosition();
    // Orbit preset: yaw -90, pitch 45, distance 7 around where the car is now.
    glm::vec3 offset = 7.0f * glm::vec3(0.0f, 1.0f, std::sqrt(2.0f)) / std::sqrt(3.0f);
    EXPECT_TRUE(near(camera.getPosition(), target + offset, 1e-4f));
}

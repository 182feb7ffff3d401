// The input globals and what the callbacks, the presets and the steering step do with them.
#include "app/Input.h"

#include "app/FrameClock.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>

// Keeps the input state that GLFW's callbacks write and the frame's update reads. Key events set
// carInput and cameraMoveInput from the keys held, toggle the settings window and wireframe, and
// cycle the camera presets; cursor and scroll events turn the camera. driveAndSteer then moves the
// car by carInput and places the camera, whose follow and orbit presets keep the car's transform
// by address.
glm::vec2 carInput(0.0f, 0.0f);
glm::vec2 cameraMoveInput(0.0f, 0.0f);
bool wireframe = false;
bool showSettings = false;
bool firstMouse = true;
float lastX = 0.0f;
float lastY = 0.0f;
// windowWidth and windowHeight are constant-initialised, so they are set before this runs.
Camera camera = startCamera();
// The follow and orbit presets store &car.transform, so the camera reads the car's transform
// through that address.
Car car;

namespace {

const float mouseSensitivity = 0.1f;  // degrees per screen unit
const float freeCameraStep = 0.1f;    // world units per frame, not scaled by the frame time

bool held(GLFWwindow* window, int key) { return glfwGetKey(window, key) == GLFW_PRESS; }

} // namespace

void keyCallback(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/)
{
    // Only a press toggles, so releasing Escape does not flip the window back.
    if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) {
        showSettings = !showSettings;
        glfwSetInputMode(window, GLFW_CURSOR, showSettings ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_DISABLED);
    } else if (key == GLFW_KEY_C && action == GLFW_PRESS) {
        // Each press of C moves to the next preset: free to follow (1), follow to orbit (2), orbit
        // back to free (0).
        switch (camera.getMode()) {
        case CameraMode::Free: setCameraMode(1); break;
        case CameraMode::Follow: setCameraMode(2); break;
        case CameraMode::Orbit: setCameraMode(0); break;
        }
    } else if (key == GLFW_KEY_M && action == GLFW_PRESS) {
        wireframe = !wireframe;
    } else if ((key == GLFW_KEY_W || key == GLFW_KEY_A || key == GLFW_KEY_S || key == GLFW_KEY_D) &&
               (action == GLFW_PRESS || action == GLFW_RELEASE)) {
        // GLFW has already recorded this event's key state, so the held keys tell the whole input.
        carInput = glm::vec2(0.0f, 0.0f);
        // Opposite keys cancel: with W, A and D held, carInput is (0, 1).
        if (held(window, GLFW_KEY_W))
            carInput.y += 1.0f;
        if (held(window, GLFW_KEY_A))
            carInput.x -= 1.0f;
        if (held(window, GLFW_KEY_S))
            carInput.y -= 1.0f;
        if (held(window, GLFW_KEY_D))
            carInput.x += 1.0f;
    } else if ((key == GLFW_KEY_UP || key == GLFW_KEY_LEFT || key == GLFW_KEY_DOWN || key == GLFW_KEY_RIGHT) &&
               (action == GLFW_PRESS || action == GLFW_RELEASE)) {
        // Built the same way from the arrow keys: Up and Left held gives (-1, 1).
        cameraMoveInput = glm::vec2(0.0f, 0.0f);
        if (held(window, GLFW_KEY_UP))
            cameraMoveInput.y += 1.0f;
        if (held(window, GLFW_KEY_LEFT))
            cameraMoveInput.x -= 1.0f;
        if (held(window, GLFW_KEY_DOWN))
            cameraMoveInput.y -= 1.0f;
        if (held(window, GLFW_KEY_RIGHT))
            cameraMoveInput.x += 1.0f;
    }
}

void mouseCallback(GLFWwindow* /*window*/, double xpos, double ypos)
{
    float x = static_cast<float>(xpos);
    float y = static_cast<float>(ypos);
    // The first event copies the cursor into lastX and lastY, so its dx and dy are 0 instead of a
    // jump from (0, 0).
    if (firstMouse) {
        lastX = x;
        lastY = y;
        firstMouse = false;
    }
    float dx = x - lastX;
    float dy = lastY - y;  // screen y grows downwards
    // Tracked while the settings window is open too, so closing it causes no jump.
    lastX = x;
    lastY = y;
    if (showSettings)
        return;

    switch (camera.getMode()) {
    case CameraMode::Free:
        // Cursor 10 units up gives dy = 10 and raises the pitch by 1 degree.
        camera.setPitch(camera.getPitch() + dy * mouseSensitivity);
        camera.setYaw(camera.getYaw() + dx * mouseSensitivity);
        break;
    case CameraMode::Follow:
        // The yaw follows the car every frame.
        camera.setPitch(camera.getPitch() + dy * mouseSensitivity);
        break;
    case CameraMode::Orbit:
        // Orbit subtracts: moving the cursor 10 units right lowers the orbit yaw by 1 degree, the
        // opposite sign to free mode.
        camera.setOrbitYaw(camera.getOrbitYaw() - dx * mouseSensitivity);
        camera.setOrbitPitch(camera.getOrbitPitch() - dy * mouseSensitivity);
        break;
    }
}

void scrollCallback(GLFWwindow* /*window*/, double /*xoffset*/, double yoffset)
{
    // One notch up (yoffset 1) narrows the field of view by 1 degree.
    camera.setFov(camera.getFov() - static_cast<float>(yoffset));
}

void processInput(GLFWwindow* /*window*/) {}

Camera startCamera()
{
    // With the 1400 by 800 window the aspect is 1.75.
    return Camera(glm::vec3(0.0f, 0.0f, 0.0f), 0.0f, 0.0f, glm::vec3(0.0f, 1.0f, 0.0f), 45.0f,
                  static_cast<float>(windowWidth) / static_cast<float>(windowHeight), 0.1f, 50.0f);
}

void setCameraMode(int mode)
{
    switch (mode) {
    case 0:
        camera.setFree();
        camera.setPosition(glm::vec3(0.0f, 5.0f, 5.0f));
        camera.setYaw(-90.0f);
        camera.setPitch(-45.0f);
        break;
    case 1:
        // The yaw of 90 matches a car at rotation 0; driveAndSteer overwrites it every frame in
        // follow mode.
        camera.setFollow(&car.transform, glm::vec3(0.0f, 2.0f, 0.5f));
        camera.setYaw(90.0f);
        camera.setPitch(0.0f);
        break;
    case 2:
        camera.setOrbit(&car.transform, 7.0f);
        // The limits are set before the 45-degree pitch, which lies within 20 to 89.
        camera.setOrbitPitchLimits(20.0f, 89.0f);
        camera.setOrbitYaw(-90.0f);
        camera.setOrbitPitch(45.0f);
        break;
    default:
        break;
    }
}

void driveAndSteer(float dt)
{
    // The car moves first so that the camera tracks this frame's car.
    car.Update(carInput, dt);
    if (camera.getMode() == CameraMode::Free) {
        // With Up and Right held the camera moves 0.1 along front plus 0.1 along right each frame.
        glm::vec3 frontTerm = (camera.getFront() * cameraMoveInput.y) * freeCameraStep;
        glm::vec3 rightTerm = (camera.getRight() * cameraMoveInput.x) * freeCameraStep;
        camera.setPosition((camera.getPosition() + frontTerm) + rightTerm);
    } else if (camera.getMode() == CameraMode::Follow) {
        // A car turned 30 degrees gives a yaw of 60.
        camera.setYaw(90.0f - car.transform.getLocalRotation().y);
    }
    // Runs after the moves above, so this frame's view uses them.
    camera.update();
}

// Input: the window callbacks that turn keys, the mouse and the scroll wheel into the state the
// frame loop reads, the three camera presets, and the per-frame driving and steering step.
#pragma once

#include "scene/Camera.h"
#include "scene/Car.h"

#include <glm/glm.hpp>

struct GLFWwindow;

extern glm::vec2 carInput;         // x: steering, -1 (A) to +1 (D); y: +1 (W) throttle, -1 (S) brake
extern glm::vec2 cameraMoveInput;  // free camera: x -1 (Left) to +1 (Right); y +1 (Up) to -1 (Down)
extern bool wireframe;             // all passes drawn as lines
extern bool showSettings;          // settings window shown, cursor released, mouse look paused
extern bool firstMouse;            // no cursor event seen yet
extern float lastX;                // cursor position of the previous cursor event
extern float lastY;
extern Camera camera;
extern Car car;

// The view camera as the program builds it before main runs: at the origin looking along +x, a
// 45-degree field of view, the window's aspect, clipping at 0.1 and 50; free until main sets orbit.
Camera startCamera();

void keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
void mouseCallback(GLFWwindow* window, double xpos, double ypos);
void scrollCallback(GLFWwindow* window, double xoffset, double yoffset);

// Per-frame hook before the update phase; nothing to do, since the callbacks keep the state.
void processInput(GLFWwindow* window);

// 0 free, 1 follow, 2 orbit; any other value changes nothing.
void setCameraMode(int mode);

// First step of the update phase: the car moves, then the camera is steered and placed.
void driveAndSteer(float dt);

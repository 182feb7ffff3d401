// Real keyboard events for an in-process GLFW window: the X server's test extension presses keys
// on the focused window, and GLFW delivers them through its callbacks as it would a user's.
#pragma once

struct GLFWwindow;

// Shows the window and gives it the input focus; false if it never became viewable.
bool focusWindow(GLFWwindow* window);

// Presses or releases the key with this X keysym (XK_w, XK_Escape, ...); events arrive at the next
// glfwPollEvents.
void sendKey(unsigned long keysym, bool down);

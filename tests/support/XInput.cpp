// XInput through GLFW's own X connection.
#include "support/XInput.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

bool focusWindow(GLFWwindow* window)
{
    Display* display = glfwGetX11Display();
    Window native = glfwGetX11Window(window);
    glfwShowWindow(window);
    // The server maps it soon; the deadline is only a safety net for a server that never does.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        glfwPollEvents();
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, native, &attributes) && attributes.map_state == IsViewable) {
            XSetInputFocus(display, native, RevertToParent, CurrentTime);
            XSync(display, False);
            glfwPollEvents();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void sendKey(unsigned long keysym, bool down)
{
    // GLFW drops a press that carries the same server time as the last press of that key, and the
    // server counts in milliseconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    Display* display = glfwGetX11Display();
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down ? True : False, CurrentTime);
    XSync(display, False);
}

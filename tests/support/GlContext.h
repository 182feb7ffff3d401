// A hidden 4.1 core window shared by every GL test of one test program.
#pragma once

#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <vector>

// Creates the hidden window and loads GL on first use; later calls make it current again.
GLFWwindow* sharedGlWindow();

// Initialises GLFW and creates a hidden window of the program's size with its context hints, and a
// debug context when asked; null when none can be made. The context is not made current.
GLFWwindow* openHiddenWindow(const char* title, bool debugContext = false);

// Base fixture for tests that call OpenGL: the context is current and no GL error is pending.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = sharedGlWindow();
        ASSERT_NE(window, nullptr) << "no OpenGL 4.1 core context (is DISPLAY set?)";
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override
    {
        if (window == nullptr)
            return;  // no context: GL cannot even be asked
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    GLFWwindow* window = nullptr;
};

// The back buffer's colour in a rectangle, bottom row first, three bytes a pixel, tightly packed.
inline std::vector<unsigned char> readBackBufferRgb(int x, int y, int width, int height)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

// Every asset file missing or corrupted, one at a time, under the whole Application built in this
// process from a sandbox copy of the assets: standard output holds exactly the lines that file's
// loader owes, and the frames that follow still draw the scene and run the settings window.
#include "AppTest.h"

#include "support/BadAssets.h"
#include "support/StdoutCapture.h"

#include <imgui.h>

#include <filesystem>
#include <vector>

namespace {

// Share of the back buffer's pixels that hold anything but the clear colour.
double drawnShare(GLFWwindow* window)
{
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    // Filled with the clear colour first, so that a read that fails finds nothing drawn.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 66;
        pixels[i + 1] = 117;
        pixels[i + 2] = 250;
    }
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    size_t drawn = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        drawn += (pixels[i] == 66 && pixels[i + 1] == 117 && pixels[i + 2] == 250) ? 0 : 1;
    return pixels.empty() ? 0.0 : static_cast<double>(drawn) / static_cast<double>(pixels.size() / 4);
}

class BadAssetTable : public AppTest, public ::testing::WithParamInterface<BadAsset> {
protected:
    BadAssetTable() : AppTest(false) {}

    void SetUp() override
    {
        home = std::filesystem::current_path();
        AppTest::SetUp();
        if (HasFatalFailure())
            return;
        // The damaged copy as working folder; each test starts the program from there.
        GetParam().applyTo(sandbox);
        std::filesystem::current_path(sandbox.runDir());
    }
    void TearDown() override
    {
        app.reset();  // the GUI writes its layout file into the sandbox's run folder
        std::filesystem::current_path(home);
        // The program uses a program that failed to build as it is, which OpenGL answers with
        // errors that the program never asks for.
        while (glGetError() != GL_NO_ERROR) {
        }
        AppTest::TearDown();
    }

    // One iteration of the frame loop at a fixed time step, its picture read before the swap.
    double frame()
    {
        processInput(window);
        step(1.0f / 30.0f);
        app->render();
        double drawn = drawnShare(window);
        glfwSwapBuffers(window);
        glfwPollEvents();
        return drawn;
    }

    Sandbox sandbox;
    std::filesystem::path home;
};

} // namespace

TEST_P(BadAssetTable, ReportsExactlyItsLinesAndFramesStillDraw)
{
    StdoutCapture console;
    restart();  // the globals as at start-up, the program on the damaged assets
    EXPECT_GT(frame(), 0.5) << "the scene's frame drew next to nothing";
    showSettings = true;
    int guiFrames = ImGui::GetFrameCount();
    EXPECT_GT(frame(), 0.5) << "the frame with the settings window drew next to nothing";
    EXPECT_EQ(ImGui::GetFrameCount(), guiFrames + 1) << "the settings window did not run";
    app.reset();  // the shutdown owes no line either

    ConsoleLines lines = readConsole(console.text());
    EXPECT_EQ(lines.messages, GetParam().messages) << console.text();
    EXPECT_EQ(lines.problems, std::vector<std::string>()) << console.text();
}

INSTANTIATE_TEST_SUITE_P(EachAsset, BadAssetTable, ::testing::ValuesIn(badAssetTable()),
                         [](const ::testing::TestParamInfo<BadAsset>& info) { return caseName(info.param); });

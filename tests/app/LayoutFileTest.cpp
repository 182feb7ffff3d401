// Dear ImGui's layout file "imgui.ini" in the program's working folder, as the settings window's
// first frame finds it: a layout within the cap is read and written back at the end, a missing one
// is made; one over the cap or one that is not a regular file gets one line and is neither read nor
// written. (A FIFO, which would block the library's read for good, is a process test.)
#include "app/Application.h"

#include "ProgramGlobals.h"

#include "support/GlContext.h"
#include "support/Sandbox.h"
#include "support/StdoutCapture.h"
#include "support/WholeFile.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

namespace {

const char* kTitle = "Kelvarin - Settings";
// A place the library would not choose itself.
const std::string kStored = "[Window][Kelvarin - Settings]\nPos=200,100\nSize=500,500\nCollapsed=0\n\n";

// The stored layout, then comment lines up to `size` bytes.
std::string layoutOfSize(std::uintmax_t size)
{
    std::string text = kStored;
    while (text.size() + 80 + 2 <= size)
        text += ";" + std::string(78, '-') + "\n";
    text += ";" + std::string(size - text.size() - 2, '-') + "\n";
    return text;
}

struct LayoutCase {
    const char* name;
    std::function<void(const fs::path& file)> prepare;  // nothing: no file
    bool read;                                           // the stored place is taken, the file written back
    std::string line;                                    // the line owed, if any
};

void PrintTo(const LayoutCase& layout, std::ostream* out) { *out << layout.name; }

class LayoutFileTest : public GlTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        if (HasFatalFailure())
            return;
        resetProgramGlobals();
        home = fs::current_path();
        fs::current_path(sandbox.runDir());
    }
    void TearDown() override
    {
        app.reset();
        if (!home.empty())
            fs::current_path(home);
        while (glGetError() != GL_NO_ERROR) {
        }
        GlTest::TearDown();
    }

    fs::path file() const { return sandbox.runDir() / "imgui.ini"; }

    // One iteration of the frame loop with the settings window shown, at a fixed time step.
    void frame()
    {
        showSettings = true;
        deltaTime = 1.0f / 30.0f;
        app->update();
        app->render();
        glfwSwapBuffers(window);
        glfwPollEvents();
    }

    Sandbox sandbox;
    fs::path home;
    std::optional<Application> app;
};

} // namespace

TEST_P(LayoutFileTest, IsReadAndWrittenOnlyWhenItIsASmallRegularFile)
{
    const LayoutCase& c = GetParam();
    if (c.prepare)
        c.prepare(file());
    const bool regular = fs::is_regular_file(file());
    const std::string before = regular ? readWholeFile(file()) : "";

    StdoutCapture console;
    app.emplace(window);
    frame();
    ImGuiWindow* settings = ImGui::FindWindowByName(kTitle);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->Pos.x == 200.0f && settings->Pos.y == 100.0f, c.read) << settings->Pos.x << ", " << settings->Pos.y;
    frame();
    app.reset();  // the library writes its layout at the end

    EXPECT_EQ(console.text(), c.line.empty() ? "" : c.line + "\n");
    if (c.read) {
        ASSERT_TRUE(fs::is_regular_file(file()));
        // The library writes text: CR LF line ends on Windows.
        std::string written = readWholeFile(file());
        written.erase(std::remove(written.begin(), written.end(), '\r'), written.end());
        EXPECT_NE(written.find(kStored.substr(0, kStored.size() - 1)), std::string::npos)
            << "the layout was not written back";
    } else if (regular) {
        EXPECT_EQ(readWholeFile(file()), before) << "a refused layout file was written";
    } else if (c.prepare) {
        EXPECT_TRUE(fs::is_directory(file()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutFileTest,
    ::testing::Values(
        LayoutCase{"Stored", [](const fs::path& f) { std::ofstream(f, std::ios::binary) << kStored; }, true, ""},
        LayoutCase{"AtTheCap",
                   [](const fs::path& f) { std::ofstream(f, std::ios::binary) << layoutOfSize(maxLayoutFileBytes); },
                   true, ""},
        LayoutCase{"OverTheCap",
                   [](const fs::path& f) {
                       std::ofstream(f, std::ios::binary) << layoutOfSize(maxLayoutFileBytes + 1);
                   },
                   false,
                   "Layout file imgui.ini is larger than 1048576 bytes: the settings window's layout is neither read "
                   "nor saved"},
        LayoutCase{"Folder", [](const fs::path& f) { fs::create_directory(f); }, false,
                   "Layout file imgui.ini is not a regular file: the settings window's layout is neither read nor "
                   "saved"}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// No file is normal: the library makes one at the end, and nothing is said.
TEST_F(LayoutFileTest, MissingIsMadeWithoutAWord)
{
    StdoutCapture console;
    app.emplace(window);
    frame();
    app.reset();
    EXPECT_EQ(console.text(), "");
    ASSERT_TRUE(fs::is_regular_file(file()));
    EXPECT_NE(readWholeFile(file()).find("[Window][Kelvarin - Settings]"), std::string::npos);
}

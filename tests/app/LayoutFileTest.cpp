// The settings window's layout file "imgui.ini" in the program's working folder, which the program
// reads at the window's first frame and saves for Dear ImGui: a layout within the cap is read and
// saved back, whole, when the library asks and at the end; a missing one is made. One that cannot be
// read gets one line and is left alone; a save that fails gets one line for each reason.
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
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

const char* kTitle = "Kelvarin - Settings";
// A place the library would not choose itself.
const std::string kStored = "[Window][Kelvarin - Settings]\nPos=200,100\nSize=500,500\nCollapsed=0\n\n";
const std::string kNotSaved =
    "Layout file imgui.ini is not a regular file: the settings window's layout is not saved\n";

// The stored layout, then comment lines up to `size` bytes.
std::string layoutOfSize(std::uintmax_t size)
{
    std::string text = kStored;
    while (text.size() + 80 + 2 <= size)
        text += ";" + std::string(78, '-') + "\n";
    text += ";" + std::string(size - text.size() - 2, '-') + "\n";
    return text;
}

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Whether the file holds the stored place; line ends are not what this asks about.
bool holdsStoredPlace(const fs::path& path)
{
    std::string written = readWholeFile(path);
    written.erase(std::remove(written.begin(), written.end(), '\r'), written.end());
    return written.find(kStored.substr(0, kStored.size() - 1)) != std::string::npos;
}

std::vector<std::string> folderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct LayoutCase {
    const char* name;
    std::function<void(const fs::path& file)> prepare;  // nothing: no file
    bool read;                                           // the stored place is taken
    std::string line;                                    // the line owed, if any: the file is refused
};

void PrintTo(const LayoutCase& layout, std::ostream* out) { *out << layout.name; }

class LayoutFileTest : public GlTest {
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

    // The settings window moved, and the library asking for a save in the next frame.
    void moveSettingsWindow(ImVec2 place)
    {
        ImGui::SetWindowPos(kTitle, place);
        ImGui::GetIO().IniSavingRate = 1e-6f;
        ImGui::MarkIniSettingsDirty();
        frame();
    }

    Sandbox sandbox;
    fs::path home;
    std::optional<Application> app;
};

class LayoutFileCaseTest : public LayoutFileTest, public ::testing::WithParamInterface<LayoutCase> {};

} // namespace

TEST_P(LayoutFileCaseTest, IsReadAndSavedOnlyWhenItIsASmallRegularFile)
{
    const LayoutCase& c = GetParam();
    if (c.prepare)
        c.prepare(file());
    const fs::file_type type = fs::symlink_status(file()).type();
    const std::string before = type == fs::file_type::regular ? readWholeFile(file()) : "";

    StdoutCapture console;
    app.emplace(window);
    EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr) << "the library would open the file by its name";
    frame();
    ImGuiWindow* settings = ImGui::FindWindowByName(kTitle);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->Pos.x == 200.0f && settings->Pos.y == 100.0f, c.read) << settings->Pos.x << ", " << settings->Pos.y;
    frame();
    app.reset();  // the layout is saved at the end

    EXPECT_EQ(console.text(), c.line.empty() ? "" : c.line + "\n");
    if (c.line.empty()) {
        ASSERT_TRUE(fs::is_regular_file(file()));
        EXPECT_NE(readWholeFile(file()).find("[Window][Kelvarin - Settings]"), std::string::npos) << "no layout was saved";
        if (c.read) {
            EXPECT_TRUE(holdsStoredPlace(file())) << "the layout was not saved back";
        }
    } else {
        EXPECT_EQ(fs::symlink_status(file()).type(), type) << "a refused layout file was replaced";
        if (type == fs::file_type::regular) {
            EXPECT_EQ(readWholeFile(file()), before) << "a refused layout file was written";
        }
    }
    EXPECT_EQ(folderEntries(sandbox.runDir()), std::vector<std::string>{"imgui.ini"}) << "a file was left beside it";
}

std::vector<LayoutCase> layoutCases()
{
    const std::string notRegular =
        "Layout file imgui.ini is not a regular file: the settings window's layout is neither read nor saved";
    std::vector<LayoutCase> cases = {
        {"Stored", [](const fs::path& f) { writeText(f, kStored); }, true, ""},
        {"AtTheCap", [](const fs::path& f) { writeText(f, layoutOfSize(maxLayoutFileBytes)); }, true, ""},
        {"OverTheCap", [](const fs::path& f) { writeText(f, layoutOfSize(maxLayoutFileBytes + 1)); }, false,
         "Layout file imgui.ini is larger than 1048576 bytes: the settings window's layout is neither read nor "
         "saved"},
        {"Folder", [](const fs::path& f) { fs::create_directory(f); }, false, notRegular},
        // Nothing to read (the library would measure it with strlen); saved at the end.
        {"Empty", [](const fs::path& f) { writeText(f, ""); }, false, ""},
    };
#ifndef _WIN32
    // An open for reading would wait for a writer for good.
    cases.push_back({"Fifo", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }, false, notRegular});
    cases.push_back({"SymlinkLoop", [](const fs::path& f) { fs::create_symlink(f.filename(), f); }, false,
                     "Layout file imgui.ini cannot be read: the settings window's layout is neither read nor saved"});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutFileCaseTest, ::testing::ValuesIn(layoutCases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// No file is normal: the program makes one at the end, and nothing is said.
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

// The library asks for a save a while after the layout changed: it is saved then, in the run, whole,
// and the request is answered. The file keeps its permissions.
TEST_F(LayoutFileTest, IsSavedWhenTheLibraryAsks)
{
    writeText(file(), kStored);
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
    const fs::perms permissions = fs::status(file()).permissions();
    StdoutCapture console;
    app.emplace(window);
    frame();
    moveSettingsWindow(ImVec2(300.0f, 150.0f));
    EXPECT_FALSE(ImGui::GetIO().WantSaveIniSettings) << "the request was left standing";
    EXPECT_NE(readWholeFile(file()).find("Pos=300,150"), std::string::npos) << readWholeFile(file());
    EXPECT_EQ(fs::status(file()).permissions(), permissions);
    EXPECT_EQ(folderEntries(sandbox.runDir()), std::vector<std::string>{"imgui.ini"});
    EXPECT_EQ(console.text(), "");
}

// Read, then replaced by something that is not a regular file: neither the save that the library
// asks for nor the one at the end touches it, and the two failures make one line.
struct SwappedLayout {
    const char* name;
    std::function<void(const fs::path& file)> swap;
};

void PrintTo(const SwappedLayout& swapped, std::ostream* out) { *out << swapped.name; }

class LayoutFileSwapTest : public LayoutFileTest, public ::testing::WithParamInterface<SwappedLayout> {};

TEST_P(LayoutFileSwapTest, IsLeftAloneWithOneLine)
{
    writeText(file(), kStored);
    StdoutCapture console;
    app.emplace(window);
    frame();
    fs::remove(file());
    GetParam().swap(file());
    const fs::file_type type = fs::symlink_status(file()).type();
    moveSettingsWindow(ImVec2(300.0f, 150.0f));
    frame();
    app.reset();
    EXPECT_EQ(console.text(), kNotSaved);
    EXPECT_EQ(fs::symlink_status(file()).type(), type);
    EXPECT_EQ(folderEntries(sandbox.runDir()), std::vector<std::string>{"imgui.ini"});
}

std::vector<SwappedLayout> swappedLayouts()
{
    std::vector<SwappedLayout> swaps = {{"Folder", [](const fs::path& f) { fs::create_directory(f); }}};
#ifndef _WIN32
    swaps.push_back({"Fifo", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }});
#endif
    return swaps;
}

INSTANTIATE_TEST_SUITE_P(Swaps, LayoutFileSwapTest, ::testing::ValuesIn(swappedLayouts()),
                         [](const ::testing::TestParamInfo<SwappedLayout>& info) { return info.param.name; });

// The write itself: the whole text replaces the old one; a folder that is not there says why.
TEST(ReplaceFileContents, ReplacesTheFileOrSaysWhy)
{
    TempDir dir;
    const std::string path = dir.path("layout.ini");
    writeText(path, "an older and longer text");
    EXPECT_EQ(replaceFileContents(path, "new", 3), std::nullopt);
    EXPECT_EQ(readWholeFile(path), "new");
    EXPECT_EQ(replaceFileContents(dir.path("missing/layout.ini"), "new", 3),
              std::optional<std::string>("cannot be written (No such file or directory)"));

    // A new file left behind by a run that ended before its rename does not stop the saves.
    writeText(replacementPath(path), "left by an earlier run");
    EXPECT_EQ(replaceFileContents(path, "newer", 5), std::nullopt);
    EXPECT_EQ(readWholeFile(path), "newer");
    EXPECT_FALSE(fs::exists(replacementPath(path)));
}

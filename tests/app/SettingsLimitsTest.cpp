// The settings window against what a user can type and what a layout file can hold: numbers typed
// into a slider or a colour stay within the widget's range, nothing typed makes a value infinite,
// and a window stored outside the program's window comes back inside.
#include "AppTest.h"

#include "support/TempDir.h"

#include <imgui_impl_glfw.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

namespace {

const char* kTitle = "Kelvarin - Settings";
const char* kTooLarge = "1000000000000000000000000000000000000000";  // 1e39, beyond any float

class SettingsLimitsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The library reads the stored places of the placement tests itself, at the first GUI frame,
        // from a file of the test's own (the program would read its working folder's).
        ImGui::GetIO().IniFilename = iniPath.c_str();
    }

    void frame() { drawSettingsWindow(window, terrainScene(), app->scene->carScene, placement); }

    ImGuiWindow* settingsWindow() { return ImGui::FindWindowByName(kTitle); }

    void key(int glfwKey, int action) { ImGui_ImplGlfw_KeyCallback(window, glfwKey, 0, action, 0); }

    // Types into one number of the window as a keyboard user does: the number takes the focus,
    // Enter turns it into a text field (as Ctrl+click does), the characters, Enter again to take it.
    void typeInto(ImGuiID id, const std::string& text)
    {
        ImGui::SetFocusID(id, settingsWindow());
        ImGui::GetCurrentContext()->NavDisableHighlight = false;
        key(GLFW_KEY_ENTER, GLFW_PRESS);
        frame();
        key(GLFW_KEY_ENTER, GLFW_RELEASE);
        ASSERT_EQ(ImGui::GetActiveID(), id) << "the number did not turn into a text field";
        for (char c : text)
            ImGui_ImplGlfw_CharCallback(window, static_cast<unsigned int>(c));
        frame();
        key(GLFW_KEY_ENTER, GLFW_PRESS);
        frame();
        key(GLFW_KEY_ENTER, GLFW_RELEASE);
        frame();
        EXPECT_NE(ImGui::GetActiveID(), id) << "the text field is still open";
    }

    TempDir dir;
    std::string iniPath = dir.path("imgui.ini");
    SettingsWindowPlacement placement;
};

// The identifiers the widgets give their numbers: a slider's is its label's; a colour editor's
// three numbers are "##X", "##Y" and "##Z" inside its label; an InputFloat3's i-th is inside its label
// and the index.
ImGuiID widgetId(ImGuiWindow* window, const char* label) { return window->GetID(label); }
ImGuiID colourNumberId(ImGuiWindow* window, const char* label, int component)
{
    const char* names[3] = {"##X", "##Y", "##Z"};
    return ImHashStr(names[component], 0, window->GetID(label));
}
ImGuiID fieldNumberId(ImGuiWindow* window, const char* label, int component)
{
    ImGuiID seed = window->GetID(label);
    seed = ImHashData(&component, sizeof(component), seed);
    return ImHashStr("", 0, seed);
}

} // namespace

TEST_F(SettingsLimitsTest, TypedValuesStayInRangeAndFinite)
{
    BasicMaterial& terrain = terrainScene().terrainMaterial;
    BasicMaterial& carMaterial = app->scene->carScene.carMaterial;
    enum Widget { Slider, ColourBytes, ColourFloats, Field };
    struct Case {
        const char* label;
        Widget widget;
        int component;
        const char* typed;
        std::function<float()> value;
        float expected;
    } cases[] = {
        // Typing works at all: values inside the range, and any finite value in a field, are taken.
        {"Terrain Height##Terrain", Slider, 0, "10", [&] { return terrain.heightWeight; }, 10.0f},
        {"Tiling X - Y##Terrain", Field, 1, "-2.5", [&] { return terrain.tiling.y; }, -2.5f},
        // Beyond a slider's ends, infinity included: the end.
        {"Normal Weight##Terrain", Slider, 0, "1e39", [&] { return terrain.normalWeight; }, 3.0f},
        {"Terrain Height##Terrain", Slider, 0, "-7", [&] { return terrain.heightWeight; }, 0.0f},
        {"Shininess##Car", Slider, 0, "250", [&] { return carMaterial.shininess; }, 100.0f},
        // A colour's numbers: 0 to 255 as bytes, 0 to 1 as floats.
        {"Diffuse Color##Terrain", ColourBytes, 0, "999", [&] { return terrain.diffuseColor.r; }, 1.0f},
        {"Color##Directional Light", ColourFloats, 1, "1e39", [] { return lightColor.g; }, 1.0f},
        {"Ambient Color##Scene", ColourFloats, 2, "-3", [&] { return terrainScene().ambientColor.b; }, 0.0f},
        // Fields without a range keep their value when the text reads as infinity (they take no
        // exponent, but forty digits are as good).
        {"Tiling X - Y##Terrain", Field, 0, kTooLarge, [&] { return terrain.tiling.x; }, 5.0f},
        {"Orientation (Euler angles)##Directional Light", Field, 0, kTooLarge,
         [] { return light.getLocalRotation().x; }, 30.0f},
    };

    ImGui::GetIO().IniFilename = nullptr;
    frame();  // the window exists from here on
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.label << " <- " << c.typed);
        ImGui::SetColorEditOptions(c.widget == ColourFloats ? ImGuiColorEditFlags_Float : ImGuiColorEditFlags_Uint8);
        frame();
        ImGuiWindow* settings = settingsWindow();
        ImGuiID id = c.widget == Slider  ? widgetId(settings, c.label)
                     : c.widget == Field ? fieldNumberId(settings, c.label, c.component)
                                         : colourNumberId(settings, c.label, c.component);
        typeInto(id, c.typed);
        EXPECT_EQ(c.value(), c.expected);
    }
    glm::vec3 sun = light.getForward();
    EXPECT_TRUE(std::isfinite(sun.x) && std::isfinite(sun.y) && std::isfinite(sun.z));
}

// A place stored in the layout file, and where the window shows at its first frame: outside, it
// comes whole inside the program's window; inside, it stays exactly where it was.
struct StoredPlace {
    const char* name;
    int x;
    int y;
    bool kept;
};

void PrintTo(const StoredPlace& place, std::ostream* out) { *out << place.name; }

class SettingsPlacementTest : public SettingsLimitsTest, public ::testing::WithParamInterface<StoredPlace> {};

TEST_P(SettingsPlacementTest, ShowsInsideTheProgramsWindow)
{
    const StoredPlace place = GetParam();
    dir.write("imgui.ini", "[Window][" + std::string(kTitle) + "]\nPos=" + std::to_string(place.x) + "," +
                               std::to_string(place.y) + "\nSize=500,500\nCollapsed=0\n\n");
    frame();
    ImGuiWindow* settings = settingsWindow();
    ASSERT_NE(settings, nullptr);
    ImVec2 display = ImGui::GetIO().DisplaySize;
    ASSERT_EQ(display.x, static_cast<float>(windowWidth));
    ASSERT_EQ(display.y, static_cast<float>(windowHeight));
    if (place.kept) {
        EXPECT_EQ(settings->Pos.x, static_cast<float>(place.x));
        EXPECT_EQ(settings->Pos.y, static_cast<float>(place.y));
    } else {
        EXPECT_GE(settings->Pos.x, 0.0f);
        EXPECT_GE(settings->Pos.y, 0.0f);
        EXPECT_LE(settings->Pos.x + settings->Size.x, display.x);
        EXPECT_LE(settings->Pos.y + settings->Size.y, display.y);
    }
    EXPECT_EQ(settings->Size.x, 500.0f);
    EXPECT_EQ(settings->Size.y, 500.0f);
    // Drawn there, not only placed: the window's background starts at its place.
    ASSERT_GT(settings->DrawList->VtxBuffer.Size, 0);
    EXPECT_EQ(settings->DrawList->VtxBuffer[0].pos.x, settings->Pos.x);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SettingsPlacementTest,
                         ::testing::Values(StoredPlace{"FarRightBelow", 3000, 2000, false},
                                           StoredPlace{"FarLeftAbove", -2000, -1500, false},
                                           StoredPlace{"CornerShowing", 1380, 780, false},
                                           StoredPlace{"Inside", 200, 100, true}),
                         [](const ::testing::TestParamInfo<StoredPlace>& info) { return info.param.name; });

// What can happen to the shown window after its first frame at (200, 100), and where it shows in
// the frame after: dragged out, whole inside again; collapsed, its title bar where it was; in a
// program's window too low to hold it, its title bar at the top.
struct LaterPlace {
    const char* name;
    std::function<void(GLFWwindow* window)> change;
    ImVec2 place;
    bool collapsed;
};

void PrintTo(const LaterPlace& later, std::ostream* out) { *out << later.name; }

class SettingsLaterPlacementTest : public SettingsLimitsTest, public ::testing::WithParamInterface<LaterPlace> {
protected:
    void TearDown() override
    {
        glfwSetWindowSize(window, static_cast<int>(windowWidth), static_cast<int>(windowHeight));
        SettingsLimitsTest::TearDown();
    }
};

TEST_P(SettingsLaterPlacementTest, StaysReachable)
{
    const LaterPlace& later = GetParam();
    dir.write("imgui.ini", "[Window][" + std::string(kTitle) + "]\nPos=200,100\nSize=500,500\nCollapsed=0\n\n");
    frame();
    later.change(window);
    frame();  // where the change shows
    frame();
    ImGuiWindow* settings = settingsWindow();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->Pos.x, later.place.x);
    EXPECT_EQ(settings->Pos.y, later.place.y);
    EXPECT_EQ(settings->Collapsed, later.collapsed);
    // Drawn there, not only placed.
    ASSERT_GT(settings->DrawList->VtxBuffer.Size, 0);
    const ImVec2 drawn = settings->DrawList->VtxBuffer[0].pos;
    EXPECT_TRUE(drawn.x >= settings->Pos.x && drawn.x <= settings->Pos.x + settings->Size.x &&
                drawn.y >= settings->Pos.y && drawn.y <= settings->Pos.y + settings->Size.y)
        << drawn.x << ", " << drawn.y;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SettingsLaterPlacementTest,
    ::testing::Values(
        // As a drag moves it, between two frames: back to the nearest corner inside.
        LaterPlace{"DraggedOut", [](GLFWwindow*) { ImGui::SetWindowPos(kTitle, ImVec2(1300.0f, 700.0f)); },
                   ImVec2(static_cast<float>(windowWidth) - settingsWindowSize.x,
                          static_cast<float>(windowHeight) - settingsWindowSize.y),
                   false},
        LaterPlace{"Collapsed", [](GLFWwindow*) { ImGui::SetWindowCollapsed(kTitle, true); }, ImVec2(200.0f, 100.0f),
                   true},
        LaterPlace{"ProgramWindowLow",
                   [](GLFWwindow* window) { glfwSetWindowSize(window, static_cast<int>(windowWidth), 300); },
                   ImVec2(200.0f, 0.0f), false}),
    [](const ::testing::TestParamInfo<LaterPlace>& info) { return info.param.name; });

// SettingsWindow: the Dear ImGui set-up, the "Kelvarin - Settings" window that edits the materials,
// the sun and the ambient colour in place, and the GUI shutdown.
#pragma once

#include "app/CarScene.h"
#include "app/TerrainScene.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <optional>

// After the program's callbacks are installed: the GLFW backend chains to them, so the program
// sees every key, cursor and scroll event first.
inline void setupGui(GLFWwindow* window)
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // The program reads and saves the layout file itself (app/LayoutFile.h): the library would
    // open it by name, and wait for good on a FIFO there.
    io.IniFilename = nullptr;
    ImGui::StyleColorsDark();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    ImGui_ImplOpenGL3_Init();
}

// Typed input (Ctrl+click on a slider, a colour's numbers, a number field) is not held to the widget's
// range, and a text such as 1e39 reads as infinity. Each edited value is therefore brought back:
// into the widget's range where it has one, and always to a finite number, so that nothing the
// window stores can make a shader's uniforms infinite. A value that is not a number at all keeps
// what it was before the edit.
inline float keptInRange(float value, float before, float min, float max)
{
    if (std::isnan(value))
        value = std::isnan(before) ? min : before;
    return std::clamp(value, min, max);
}

inline float keptFinite(float value, float before)
{
    if (std::isfinite(value))
        return value;
    return std::isfinite(before) ? before : 0.0f;
}

inline void sliderInRange(const char* label, float& value, float min, float max)
{
    float before = value;
    ImGui::SliderFloat(label, &value, min, max, "%.3f", 0);
    value = keptInRange(value, before, min, max);
}

// The colour editors' numbers run from 0 to 1 (0 to 255 as bytes).
inline void colourInRange(const char* label, glm::vec3& colour)
{
    glm::vec3 before = colour;
    ImGui::ColorEdit3(label, &colour[0], 0);
    for (int i = 0; i < 3; ++i)
        colour[i] = keptInRange(colour[i], before[i], 0.0f, 1.0f);
}

template <int N>
inline void keepFinite(glm::vec<N, float>& values, const glm::vec<N, float>& before)
{
    for (int i = 0; i < N; ++i)
        values[i] = keptFinite(values[i], before[i]);
}

// Imposed every frame: the window keeps this size.
inline const ImVec2 settingsWindowSize(500.0f, 500.0f);

// Where the settings window shows. A layout file can hold a place outside the program's window
// (saved from a larger window, or the window dragged out), where the settings window, and with it
// "Quit application", cannot be reached. Such a window is moved, by as little as it takes, to lie
// whole inside the program's window (its title bar first, if the program's window is the smaller);
// a window inside stays where it is.
class SettingsWindowPlacement {
public:
    // Before SetNextWindowSize and Begin. At the first frame only the library knows the stored
    // place, until Begin; but it keeps every window at least `DisplayWindowPadding` on screen, in
    // Begin before anything of the window is drawn. Padded by the window's whole size for that one
    // Begin, a place outside shows whole inside from the first frame on. (A window stored collapsed
    // is one title bar high: padded so, it comes down to the lower half.) A later move is found
    // after one frame's Begin and made before the next's.
    void beforeBegin()
    {
        if (pendingPlace) {
            ImGui::SetNextWindowPos(*pendingPlace, ImGuiCond_Always);
            pendingPlace.reset();
        }
        if (shownBefore)
            return;
        ImGuiStyle& style = ImGui::GetStyle();
        defaultPadding = style.DisplayWindowPadding;
        const ImVec2 work = ImGui::GetMainViewport()->WorkSize;
        style.DisplayWindowPadding =
            ImVec2(std::min(settingsWindowSize.x, work.x), std::min(settingsWindowSize.y, work.y));
    }

    // Right after Begin. A window found outside (dragged out, opened near an edge, in a program's
    // window made smaller) is moved before the next frame's Begin: moved now, it would be drawn
    // half in the old place.
    void afterBegin()
    {
        if (!shownBefore) {
            // At once, so that the window's popups and tooltips keep the library's own padding.
            ImGui::GetStyle().DisplayWindowPadding = defaultPadding;
            shownBefore = true;
        }
        // A minimised window reports no size; nothing can be judged against it.
        const ImGuiViewport* viewport = ImGui::GetMainViewport();
        if (viewport->WorkSize.x <= 0.0f || viewport->WorkSize.y <= 0.0f)
            return;
        const ImVec2 place = ImGui::GetWindowPos();
        const ImVec2 size = ImGui::GetWindowSize();  // a collapsed window's is its title bar's
        const ImVec2 inside(placedInside(place.x, viewport->WorkPos.x, viewport->WorkSize.x, size.x),
                            placedInside(place.y, viewport->WorkPos.y, viewport->WorkSize.y, size.y));
        if (inside.x != place.x || inside.y != place.y)
            pendingPlace = inside;
    }

private:
    // The start nearest `at` of an extent within [start, start + length]; the start itself when the
    // extent is the longer.
    static float placedInside(float at, float start, float length, float extent)
    {
        return std::max(start, std::min(at, start + length - extent));
    }

    bool shownBefore = false;
    ImVec2 defaultPadding;
    std::optional<ImVec2> pendingPlace;
};

// Built after the passes, so an edit shows from the next frame on. Only called while shown.
inline void drawSettingsWindow(GLFWwindow* window, TerrainScene& terrainScene, CarScene& carScene,
                               SettingsWindowPlacement& placement)
{
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();

    placement.beforeBegin();
    ImGui::SetNextWindowSize(settingsWindowSize, 0);
    ImGui::Begin("Kelvarin - Settings", nullptr, 0);
    placement.afterBegin();

    BasicMaterial& terrain = terrainScene.terrainMaterial;
    ImGui::NewLine();
    ImGui::Text("Terrain");
    colourInRange("Diffuse Color##Terrain", terrain.diffuseColor);
    colourInRange("Specular Color##Terrain", terrain.specularColor);
    sliderInRange("Shininess##Terrain", terrain.shininess, 0.0f, 100.0f);
    // Any finite tiling goes, zero and negative ones included.
    glm::vec2 tilingBefore = terrain.tiling;
    ImGui::InputFloat2("Tiling X - Y##Terrain", &terrain.tiling[0], "%.3f", 0);
    keepFinite(terrain.tiling, tilingBefore);
    sliderInRange("Normal Weight##Terrain", terrain.normalWeight, 0.0f, 3.0f);
    sliderInRange("Terrain Height##Terrain", terrain.heightWeight, 0.0f, 30.0f);

    BasicMaterial& carMaterial = carScene.carMaterial;
    ImGui::NewLine();
    ImGui::Text("Car");
    colourInRange("Diffuse Color##Car", carMaterial.diffuseColor);
    colourInRange("Specular Color##Car", carMaterial.specularColor);
    sliderInRange("Shininess##Car", carMaterial.shininess, 0.0f, 100.0f);

    ImGui::NewLine();
    ImGui::Text("Directional light");
    colourInRange("Color##Directional Light", lightColor);
    // Through a copy, written back every shown frame, edited or not.
    glm::vec3 orientationBefore = light.getLocalRotation();
    glm::vec3 orientation = orientationBefore;
    ImGui::InputFloat3("Orientation (Euler angles)##Directional Light", &orientation[0], "%.3f", 0);
    keepFinite(orientation, orientationBefore);
    light.setLocalRotation(orientation);

    ImGui::NewLine();
    ImGui::Text("Scene");
    colourInRange("Ambient Color##Scene", terrainScene.ambientColor);

    ImGui::NewLine();
    if (ImGui::Button("Quit application", ImVec2(0.0f, 0.0f)))
        glfwSetWindowShouldClose(window, GLFW_TRUE);

    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

inline void shutdownGui()
{
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
}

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

// After the program's callbacks are installed: the GLFW backend chains to them, so the program
// sees every key, cursor and scroll event first.
inline void setupGui(GLFWwindow* window)
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    ImGui::StyleColorsDark();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    ImGui_ImplOpenGL3_Init();
}

// Built after the passes, so an edit shows from the next frame on. Only called while shown.
inline void drawSettingsWindow(GLFWwindow* window, TerrainScene& terrainScene, CarScene& carScene)
{
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();

    // Imposed every frame: the window keeps this size.
    ImGui::SetNextWindowSize(ImVec2(500.0f, 500.0f), 0);
    ImGui::Begin("Kelvarin - Settings", nullptr, 0);

    BasicMaterial& terrain = terrainScene.terrainMaterial;
    ImGui::NewLine();
    ImGui::Text("Terrain");
    ImGui::ColorEdit3("Diffuse Color##Terrain", &terrain.diffuseColor[0], 0);
    ImGui::ColorEdit3("Specular Color##Terrain", &terrain.specularColor[0], 0);
    ImGui::SliderFloat("Shininess##Terrain", &terrain.shininess, 0.0f, 100.0f, "%.3f", 0);
    ImGui::InputFloat2("Tiling X - Y##Terrain", &terrain.tiling[0], "%.3f", 0);
    ImGui::SliderFloat("Normal Weight##Terrain", &terrain.normalWeight, 0.0f, 3.0f, "%.3f", 0);
    ImGui::SliderFloat("Terrain Height##Terrain", &terrain.heightWeight, 0.0f, 30.0f, "%.3f", 0);

    BasicMaterial& carMaterial = carScene.carMaterial;
    ImGui::NewLine();
    ImGui::Text("Car");
    ImGui::ColorEdit3("Diffuse Color##Car", &carMaterial.diffuseColor[0], 0);
    ImGui::ColorEdit3("Specular Color##Car", &carMaterial.specularColor[0], 0);
    ImGui::SliderFloat("Shininess##Car", &carMaterial.shininess, 0.0f, 100.0f, "%.3f", 0);

    ImGui::NewLine();
    ImGui::Text("Directional light");
    ImGui::ColorEdit3("Color##Directional Light", &lightColor[0], 0);
    // Through a copy, written back every shown frame, edited or not.
    glm::vec3 orientation = light.getLocalRotation();
    ImGui::InputFloat3("Orientation (Euler angles)##Directional Light", &orientation[0], "%.3f", 0);
    light.setLocalRotation(orientation);

    ImGui::NewLine();
    ImGui::Text("Scene");
    ImGui::ColorEdit3("Ambient Color##Scene", &terrainScene.ambientColor[0], 0);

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

// SkyboxScene: the sky cube with its cube map, and the sky box pass, which draws at the far depth
// behind everything already drawn.
#pragma once

#include "app/FrameView.h"
#include "app/SceneImages.h"
#include "app/StartupPhases.h"
#include "render/Cubemap.h"
#include "render/Material.h"
#include "render/Model.h"
#include "render/Shader.h"
#include "scene/Transform.h"

#include <glad/gl.h>

#include <utility>

extern Transform skyboxTransform;  // a scale of 10000 about the world origin

struct SkyboxScene {
    Model cubeModel{"../assets/models/cube.obj"};
    SkyboxMaterial skyboxMaterial;

    SkyboxScene(SceneImages& images, StartupPhases& startup)
    {
        startup.End(StartupPhase::Models);
        skyboxMaterial.cubeMap = loadCubemap(std::move(images.sky));
        skyboxTransform.setLocalScale(glm::vec3(10000.0f, 10000.0f, 10000.0f));
        startup.End(StartupPhase::Images);
    }

    void draw(const Shader& skyboxProgram, const FrameView& frame)
    {
        // Less-or-equal, so the sky passes where nothing but the cleared far depth is stored.
        glDepthFunc(GL_LEQUAL);
        skyboxProgram.use();
        skyboxProgram.setMat4("projection", frame.projection);
        skyboxProgram.setMat4("view", frame.view);
        skyboxProgram.setMat4("model", skyboxTransform.getModelMatrix());
        skyboxMaterial.Apply(skyboxProgram);
        cubeModel.Draw();
        glDepthFunc(GL_LESS);
    }
};

// CarScene: the car's model and material, and the car pass, drawn with back faces culled.
#pragma once

#include "app/FrameView.h"
#include "app/SceneImages.h"
#include "app/StartupPhases.h"
#include "render/Material.h"
#include "render/Model.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "scene/Transform.h"

#include <glad/gl.h>

#include <utility>

// Holds the car's model and material and draws the car pass. Members are built before the
// constructor body runs, so the first End charges the model's construction to Models; the car
// image then becomes the diffuse map, charged to Images. Drawing sets the matrices, material and
// lighting, and culls back faces for the car alone.
struct CarScene {
    Model carModel{"../assets/models/car.obj"};
    BasicMaterial carMaterial;

    CarScene(SceneImages& images, StartupPhases& startup)
    {
        startup.End(StartupPhase::Models);
        carMaterial.diffuseMap = loadTexture(std::move(images.carDiffuse));
        startup.End(StartupPhase::Images);
    }

    void draw(const Shader& basicProgram, const FrameView& frame, const Transform& carTransform,
              const FrameLighting& lighting)
    {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        basicProgram.use();
        basicProgram.setMat4("projection", frame.projection);
        basicProgram.setMat4("view", frame.view);
        basicProgram.setMat4("model", carTransform.getModelMatrix());
        carMaterial.Apply(basicProgram);
        setLightingUniforms(basicProgram, lighting, frame.viewPos, ViewPosOrder::AfterAmbient);
        carModel.Draw();
        // Culling is switched off again so that the passes after this one draw both faces.
        glDisable(GL_CULL_FACE);
    }
};

// SnowScene: the snowfall over the chunk under the car, and the snow pass, last of the four.
#pragma once

#include "app/FrameView.h"
#include "app/SceneImages.h"
#include "app/StartupPhases.h"
#include "particles/ParticleSystem.h"
#include "render/Material.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "terrain/Terrain.h"

#include <glm/glm.hpp>

#include <utility>

struct SnowScene {
    ParticleSystem particleSystem;
    ParticleMaterial particleMaterial;

    // area: the side of the square the flakes spawn over, the whole field's width.
    SnowScene(float area, SceneImages& images, StartupPhases& startup)
    {
        startup.End(StartupPhase::Particles);
        particleSystem.SetPosition(glm::vec3(0.0f, 10.0f, 0.0f));
        particleSystem.SetArea(area);
        particleMaterial.diffuseMap = loadTexture(std::move(images.snowParticle));
        startup.End(StartupPhase::Images);
    }

    // After the ring has recentred, so the emitter hangs over the chunk under the car.
    void update(Terrain& terrain, float dt, glm::vec3 cameraPosition)
    {
        glm::vec3 emitter = terrain.GetCurrentChunk().GetTransform()->getLocalPosition() + glm::vec3(0.0f, 10.0f, 0.0f);
        particleSystem.SetPosition(emitter);
        particleSystem.Update(dt, cameraPosition);
    }

    // The flakes' positions are world positions, so no model matrix is set.
    void draw(const Shader& particleProgram, const FrameView& frame)
    {
        particleProgram.use();
        particleProgram.setMat4("projection", frame.projection);
        particleProgram.setMat4("view", frame.view);
        particleMaterial.Apply(particleProgram);
        particleSystem.Draw();
    }
};

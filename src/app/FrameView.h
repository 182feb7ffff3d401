// FrameView and FrameLighting: the camera's matrices and eye position, and the light of the lit
// passes, computed once per frame after the update phase and shared by every pass of that frame.
#pragma once

#include "render/Shader.h"

#include <glm/glm.hpp>

struct FrameView {
    glm::mat4 view;
    glm::mat4 projection;
    glm::vec3 viewPos;
};

// The sun and the ambient light, as the lit programs receive them.
struct FrameLighting {
    glm::vec3 lightDirection;  // the sun's forward axis
    glm::vec3 lightColor;
    glm::vec3 ambientColor;
};

// Where "viewPos" comes among the lighting uniforms: each lit pass keeps its own order of calls.
enum class ViewPosOrder { BeforeAmbient, AfterAmbient };

// The lighting uniforms of a lit program: the sun, then the eye position and the ambient colour.
inline void setLightingUniforms(const Shader& program, const FrameLighting& lighting, const glm::vec3& viewPos,
                                ViewPosOrder order)
{
    program.setVec3("light.direction", lighting.lightDirection);
    program.setVec3("light.color", lighting.lightColor);
    if (order == ViewPosOrder::BeforeAmbient)
        program.setVec3("viewPos", viewPos);
    program.setVec3("scene.ambientColor", lighting.ambientColor);
    if (order == ViewPosOrder::AfterAmbient)
        program.setVec3("viewPos", viewPos);
}

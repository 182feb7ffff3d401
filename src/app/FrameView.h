// FrameView: the camera's matrices and eye position, computed once per frame after the update phase
// and shared by every pass of that frame.
#pragma once

#include <glm/glm.hpp>

struct FrameView {
    glm::mat4 view;
    glm::mat4 projection;
    glm::vec3 viewPos;
};

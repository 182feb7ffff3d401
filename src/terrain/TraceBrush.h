// TraceBrush: the grey-scale image pressed into the snow under the car, with its footprint in world
// units.
#pragma once

#include <glm/glm.hpp>

// Borrows its pixels: the image they come from outlives every stamp.
class TraceBrush {
public:
    TraceBrush(glm::vec2 size, glm::ivec2 resolution, float* data) : size(size), resolution(resolution), data(data)
    {
    }

    glm::vec2 GetSize() const { return size; }
    glm::ivec2 GetResolution() const { return resolution; }
    float* GetData() const { return data; }

    // An image that failed to load leaves null pixels and a zero size.
    bool HasPixels() const { return data != nullptr && resolution.x > 0 && resolution.y > 0; }

private:
    glm::vec2 size;
    glm::ivec2 resolution;
    float* data;
};

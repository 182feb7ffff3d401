// SceneImages: every image file that the scene loads, listed once in the order they load, read and
// weighed before the first is decoded, so that all of them together keep to one budget; an image
// beyond what is left fails as a missing file does. Each scene takes its files as it is built.
#pragma once

#include "render/Cubemap.h"
#include "render/ImageBudget.h"
#include "render/ImageFile.h"
#include "render/Texture.h"

#include <cstdint>

// What loading all of the scene's images may hold, counted image by image as if all were held at
// once: 4.6 times what the program's own ten hold (56 MiB).
inline constexpr std::uint64_t maxSceneImageBytes = std::uint64_t(256) << 20;

struct SceneImages {
    static constexpr int brushChannels = 1;  // the brush is read as one channel of floats

    ImageBudget budget{maxSceneImageBytes};
    ImageFile snowNormalMap = budget.read("../assets/textures/T_Snow_01_N.png", textureRequest);
    ImageFile brush = budget.read("../assets/textures/T_Brush_02_DP.png", {brushChannels, ImageSamples::Floats});
    ImageFile carDiffuse = budget.read("../assets/textures/T_Car_D.png", textureRequest);
    ImageFile snowParticle = budget.read("../assets/textures/T_SnowParticle_01_D.png", textureRequest);
    CubemapFiles sky = budget.readCubemap("../assets/textures/skyboxes/Snow/");
};

// Height maps: a 512 × 512 one-byte texture of Perlin noise that falls off smoothly to the lower bound
// along all four edges, so neighbouring chunks meet at the same height.
#pragma once

#include "terrain/PerlinNoise.h"

#include <glad/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Pixels along each side of every height map.
inline constexpr int heightmapSize = 512;

// Bytes below 0 or above 255 saturate rather than wrap, so a peak never turns into a pit.
inline unsigned char heightmapByte(double value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= 255.0)
        return 255;
    return static_cast<unsigned char>(static_cast<int>(value));
}

// The texture's pixels, row-major: row r, column c at r × 512 + c. The single and double precision of
// each step is kept as it is, since it decides which pixels of the edge band round down.
inline std::vector<unsigned char> heightmapPixels(float frequency, int seed, int minValue, int maxValue)
{
    const int resolution = heightmapSize;
    PerlinNoise noise(static_cast<std::uint32_t>(seed));
    const float step = frequency / static_cast<float>(resolution);

    minValue = std::clamp(minValue, 0, 255);
    maxValue = std::clamp(maxValue, 0, 255);
    const int range = std::abs(maxValue - minValue);

    std::vector<unsigned char> pixels(static_cast<size_t>(resolution) * resolution);
    for (int c = 0; c < resolution; ++c) {
        const float columnFraction = static_cast<float>(c) / static_cast<float>(resolution);
        const float dc = std::min(columnFraction, 1.0f - columnFraction);
        for (int r = 0; r < resolution; ++r) {
            const float rowFraction = static_cast<float>(r) / static_cast<float>(resolution);
            const float dr = std::min(rowFraction, 1.0f - rowFraction);
            const float edge = std::min(dr, dc);

            const double n = noise.noise2D01(static_cast<double>(static_cast<float>(r) * step),
                                              static_cast<double>(static_cast<float>(c) * step));

            float falloff = 1.0f;
            if (edge < 0.1f) {
                const float t = edge / 0.1f;
                falloff = static_cast<float>(0.5 * (1.0 - std::cos(3.141592653589793 * static_cast<double>(t))));
            }

            const double value = static_cast<double>(minValue) +
                                 (n * static_cast<double>(range)) * static_cast<double>(falloff);
            pixels[static_cast<size_t>(r) * resolution + static_cast<size_t>(c)] = heightmapByte(value);
        }
    }
    return pixels;
}

// A new height-map texture of pixels that heightmapPixels made, so that maps alike are computed once;
// leaves it bound to GL_TEXTURE_2D on the active unit, and the caller keeps the name.
inline unsigned int uploadHeightmap(const std::vector<unsigned char>& pixels)
{
    unsigned int texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, heightmapSize, heightmapSize, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

// Leaves the new texture bound to GL_TEXTURE_2D on the active unit; the caller keeps the name.
inline unsigned int generateHeightmap(float frequency, int seed, int minValue, int maxValue)
{
    return uploadHeightmap(heightmapPixels(frequency, seed, minValue, maxValue));
}

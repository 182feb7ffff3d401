// TraceMap: a chunk's record of pressed snow, a one-channel float image in memory that the brush is
// stamped into, mirrored by a texture that the caller refreshes, whole or only where stamps wrote.
#pragma once

#include "terrain/ChunkBounds.h"
#include "terrain/TraceBrush.h"

#include <glad/gl.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

// A rectangle of map pixels, columns x0 to x1 and rows y0 to y1, the ends excluded.
struct PixelRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool IsEmpty() const { return x1 <= x0 || y1 <= y0; }
    int GetWidth() const { return x1 - x0; }
    int GetHeight() const { return y1 - y0; }

    // The smallest rectangle holding both; an empty one adds nothing.
    PixelRect United(const PixelRect& other) const
    {
        if (other.IsEmpty())
            return *this;
        if (IsEmpty())
            return other;
        return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1), std::max(y1, other.y1)};
    }

    bool operator==(const PixelRect& other) const
    {
        return x0 == other.x0 && y0 == other.y0 && x1 == other.x1 && y1 == other.y1;
    }
};

// Copies share one buffer, one texture and the record of what was stamped since the texture last
// saw it, so a stamp through any copy changes the one map. The buffer goes with the last copy; the
// texture lasts as long as the context.
class TraceMap {
public:
    explicit TraceMap(glm::ivec2 resolution) : resolution(resolution) { Create(); }

    // The mip levels are made once, from zeros; later uploads replace level 0 only. The buffer comes
    // zeroed from the allocator, which for a buffer this large maps fresh pages that read as zero:
    // none is cleared twice, and only the pages that stamps write ever get memory of their own.
    void Create()
    {
        const size_t count = static_cast<size_t>(std::max(resolution.x * resolution.y, 0));
        float* zeros = static_cast<float*>(std::calloc(std::max(count, size_t(1)), sizeof(float)));
        if (zeros == nullptr)
            throw std::bad_alloc();
        data = std::shared_ptr<float[]>(zeros, [](float* buffer) { std::free(buffer); });
        changed = std::make_shared<PixelRect>();

        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, resolution.x, resolution.y, 0, GL_RED, GL_FLOAT, data.get());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // Max-blends the brush, stretched over its footprint and centred on the position, into the map.
    // Only the footprint's pixels inside the map are visited: the track is cut at the chunk's edge.
    void Stamp(ChunkBounds bounds, const TraceBrush& brush, glm::vec3 worldPosition)
    {
        if (!brush.HasPixels())
            return;

        const glm::vec3 rel = worldPosition - bounds.GetCenter();
        const glm::vec2 uv = glm::vec2(rel.x, rel.z) / bounds.GetSize() + glm::vec2(0.5f, 0.5f);
        const glm::vec2 footprint(static_cast<float>(resolution.x) / bounds.GetSize().x * brush.GetSize().x,
                                  static_cast<float>(resolution.y) / bounds.GetSize().y * brush.GetSize().y);
        const float centerX = uv.x * static_cast<float>(resolution.x);
        const float centerY = uv.y * static_cast<float>(resolution.y);
        if (std::isnan(centerX) || std::isnan(centerY) || std::isnan(footprint.x) || std::isnan(footprint.y))
            return;

        const long long cx = truncate(centerX);
        const long long cy = truncate(centerY);
        const long long fw = truncate(footprint.x);
        const long long fh = truncate(footprint.y);
        if (fw <= 0 || fh <= 0)
            return;

        // Halves by integer division: an even footprint reaches one pixel further on the negative side.
        const long long x0 = cx - fw / 2;
        const long long x1 = cx + fw - fw / 2;
        const long long y0 = cy - fh / 2;
        const long long y1 = cy + fh - fh / 2;
        const long long xBegin = std::max(x0, 0LL);
        const long long xEnd = std::min(x1, static_cast<long long>(resolution.x));
        const long long yBegin = std::max(y0, 0LL);
        const long long yEnd = std::min(y1, static_cast<long long>(resolution.y));
        if (xBegin >= xEnd || yBegin >= yEnd)
            return;  // wholly outside the map

        const glm::ivec2 brushResolution = brush.GetResolution();
        const float* brushData = brush.GetData();
        for (long long y = yBegin; y < yEnd; ++y) {
            const float v = static_cast<float>(y - y0) / static_cast<float>(fh);
            const long long by = std::min(static_cast<long long>(v * static_cast<float>(brushResolution.y)),
                                          static_cast<long long>(brushResolution.y - 1));
            const float* brushRow = brushData + by * brushResolution.x;
            float* row = data.get() + y * resolution.x;
            for (long long x = xBegin; x < xEnd; ++x) {
                const float u = static_cast<float>(x - x0) / static_cast<float>(fw);
                // Nearest brush pixel; the bound only matters where float rounding reaches 1.
                const long long bx = std::min(static_cast<long long>(u * static_cast<float>(brushResolution.x)),
                                              static_cast<long long>(brushResolution.x - 1));
                row[x] = std::clamp(std::max(row[x], brushRow[bx]), 0.0f, 1.0f);
            }
        }
        // A rectangle inside the map, so its bounds fit in an int.
        *changed = changed->United({static_cast<int>(xBegin), static_cast<int>(yBegin), static_cast<int>(xEnd),
                                    static_cast<int>(yEnd)});
    }

    // Level 0 of the texture bound to GL_TEXTURE_2D on the active unit, replaced by the whole buffer,
    // which leaves no change waiting.
    void UploadAll()
    {
        *changed = PixelRect();
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, resolution.x, resolution.y, GL_RED, GL_FLOAT, data.get());
    }

    // Level 0 of the texture bound to GL_TEXTURE_2D on the active unit, given the pixels stamped
    // since the last call, read in place from the buffer. Every other pixel of the texture already
    // holds its value: the map starts uploaded whole, and only Stamp writes it. The unpack state that
    // picks the rectangle out of the buffer is set here and put back to OpenGL's defaults, on which
    // the program's other uploads rely, so nothing asks the driver what it was.
    void UploadChanged()
    {
        const PixelRect rect = *changed;
        *changed = PixelRect();
        if (rect.IsEmpty())
            return;

        glPixelStorei(GL_UNPACK_ROW_LENGTH, resolution.x);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, rect.x0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, rect.y0);
        glTexSubImage2D(GL_TEXTURE_2D, 0, rect.x0, rect.y0, rect.GetWidth(), rect.GetHeight(), GL_RED, GL_FLOAT,
                        data.get());
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    }

    // One pixel inside the map raised to at least `value`, clamped as a stamp clamps, and kept for
    // the next upload when it changed.
    void Raise(glm::ivec2 pixel, float value)
    {
        float& stored = data[indexOf(pixel)];
        const float raised = std::clamp(std::max(stored, value), 0.0f, 1.0f);
        if (raised == stored)
            return;
        stored = raised;
        *changed = changed->United({pixel.x, pixel.y, pixel.x + 1, pixel.y + 1});
    }
    float GetPixel(glm::ivec2 pixel) const { return data[indexOf(pixel)]; }

    glm::ivec2 GetResolution() const { return resolution; }
    float* GetData() const { return data.get(); }
    unsigned int GetTexture() const { return texture; }
    // What stamps wrote since the last upload; empty when nothing did.
    PixelRect GetChangedRect() const { return *changed; }

private:
    size_t indexOf(glm::ivec2 pixel) const
    {
        return static_cast<size_t>(pixel.y) * static_cast<size_t>(resolution.x) + static_cast<size_t>(pixel.x);
    }

    // Truncates toward zero as a cast does, saturating where a cast to an integer would overflow; far
    // enough out that any footprint so large or so distant is clipped away by the map's bounds.
    static long long truncate(float value)
    {
        const float limit = 2305843009213693952.0f; // 2^61
        if (value >= limit)
            return static_cast<long long>(limit);
        if (value <= -limit)
            return -static_cast<long long>(limit);
        return static_cast<long long>(value);
    }

    glm::ivec2 resolution;
    std::shared_ptr<float[]> data;
    std::shared_ptr<PixelRect> changed;
    unsigned int texture = 0;
};

// TraceSeams: where the trace maps of chunks that meet disagree along the edges they share, for the
// tests of tracks across chunk borders.
#pragma once

#include "terrain/TerrainChunk.h"
#include "terrain/TraceMap.h"

#include <glm/glm.hpp>

#include <cmath>
#include <string>
#include <vector>

struct SeamCheck {
    int seams = 0;       // pairs of chunks that meet along x or z
    long differing = 0;  // edge texel pairs of those that hold different values
    std::string first;   // where the first of them lies
};

// maps[i] is chunk i's; every map is square and of one size.
inline SeamCheck checkSeams(const std::vector<TerrainChunk>& chunks, const std::vector<TraceMap>& maps)
{
    SeamCheck check;
    for (size_t low = 0; low < chunks.size(); ++low) {
        for (size_t high = 0; high < chunks.size(); ++high) {
            const glm::vec3 d =
                chunks[high].GetTransform()->getLocalPosition() - chunks[low].GetTransform()->getLocalPosition();
            const glm::vec2 size = chunks[low].GetSize();
            const bool alongX = std::abs(d.x - size.x) < 0.01f && std::abs(d.z) < 0.01f;
            const bool alongZ = std::abs(d.z - size.y) < 0.01f && std::abs(d.x) < 0.01f;
            if (!alongX && !alongZ)
                continue;
            ++check.seams;
            const int last = maps[low].GetResolution().x - 1;
            for (int along = 0; along <= last; ++along) {
                const glm::ivec2 lowPixel = alongX ? glm::ivec2(last, along) : glm::ivec2(along, last);
                const glm::ivec2 highPixel = alongX ? glm::ivec2(0, along) : glm::ivec2(along, 0);
                if (maps[low].GetPixel(lowPixel) == maps[high].GetPixel(highPixel))
                    continue;
                if (check.differing++ == 0)
                    check.first = "chunks " + std::to_string(low) + " and " + std::to_string(high) + ", pixel " +
                                  std::to_string(along) + " along their seam: " +
                                  std::to_string(maps[low].GetPixel(lowPixel)) + " and " +
                                  std::to_string(maps[high].GetPixel(highPixel));
            }
        }
    }
    return check;
}

// TrackSweep: where one frame presses the brush: along the straight way the car went since the
// previous frame, at steps short enough that the track's walls run straight at any frame rate, each
// press into the map of the chunk that holds it.
#pragma once

#include "terrain/ChunkBounds.h"
#include "terrain/TerrainChunk.h"
#include "terrain/TraceBrush.h"
#include "terrain/TraceMap.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// The longest step between two presses. The brush's round wall, 2 to 2.45 units out, then ripples by
// under 0.004 units, a tenth of a trace-map pixel, which the lit wall does not show; at 0.5 the
// ripple is a third of a pixel, and the light picks out a scallop at every press.
inline constexpr float trackStampSpacing = 0.25f;

// The positions from one step past `from` up to `to`, evenly spaced, at most trackStampSpacing apart
// on the ground: `from` was pressed in the previous frame. `to` alone where there is no way to follow:
// the car stands still, or it went farther than `longestWay` (a stall, a teleport: the ground between
// is not where it drove), or a position is not finite.
class TrackSweep {
public:
    TrackSweep(glm::vec3 from, glm::vec3 to, float longestWay) : from(from), to(to)
    {
        const float length = glm::length(glm::vec2(to.x - from.x, to.z - from.z));
        if (length > 0.0f && length <= longestWay)
            count = static_cast<int>(std::ceil(length / trackStampSpacing));
    }

    int GetCount() const { return count; }

    // Position i, 0 to GetCount() - 1; the last one is `to` itself.
    glm::vec3 GetPosition(int i) const
    {
        if (i >= count - 1)
            return to;
        return from + (to - from) * (static_cast<float>(i + 1) / static_cast<float>(count));
    }

    // Every position pressed into the map of the chunk that holds it, maps[i] being chunk i's; each
    // press is cut at its chunk's border, as a single stamp is.
    void Stamp(const std::vector<TerrainChunk>& chunks, size_t currentChunk, std::vector<TraceMap>& maps,
               const TraceBrush& brush) const
    {
        for (int i = 0; i < count; ++i) {
            const glm::vec3 position = GetPosition(i);
            const size_t index = ChunkHolding(chunks, currentChunk, position);
            const ChunkBounds bounds(chunks[index].GetTransform()->getLocalPosition(), chunks[index].GetSize());
            maps[index].Stamp(bounds, brush, position);
        }
    }

    // The chunk whose square holds the position: the one whose centre is nearest, measured in chunk
    // sizes along the farther axis, the current chunk (which holds the car) first where two touch. A
    // position no chunk is near (not finite) goes to the current chunk, whose stamp leaves it out.
    static size_t ChunkHolding(const std::vector<TerrainChunk>& chunks, size_t currentChunk, glm::vec3 position)
    {
        auto distance = [&](const TerrainChunk& chunk) {
            const glm::vec3 d = position - chunk.GetTransform()->getLocalPosition();
            return std::max(std::abs(d.x) / chunk.GetSize().x, std::abs(d.z) / chunk.GetSize().y);
        };
        size_t nearest = currentChunk;
        float nearestDistance = distance(chunks[nearest]);
        for (size_t i = 0; i < chunks.size(); ++i) {
            const float d = distance(chunks[i]);
            if (d < nearestDistance) {
                nearest = i;
                nearestDistance = d;
            }
        }
        return nearest;
    }

private:
    glm::vec3 from;
    glm::vec3 to;
    int count = 1;
};

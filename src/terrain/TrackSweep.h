// TrackSweep: where one frame presses the brush: along the straight way the car went since the
// previous frame, at steps short enough that the track's walls run straight at any frame rate, each
// press into every chunk's map that it reaches, so the track runs on whole across chunk borders.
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

    // Every position pressed into each chunk that the brush's footprint reaches, maps[i] being chunk
    // i's: the chunk that holds it and the neighbours beside it, each taking the part of the press
    // that lies inside it (a stamp leaves out the rest). Then, where two maps meet, their edge texels
    // are pressed alike.
    void Stamp(const std::vector<TerrainChunk>& chunks, std::vector<TraceMap>& maps, const TraceBrush& brush) const
    {
        for (int i = 0; i < count; ++i) {
            const glm::vec3 position = GetPosition(i);
            for (size_t c = 0; c < chunks.size(); ++c)
                maps[c].Stamp(ChunkBounds(chunks[c].GetTransform()->getLocalPosition(), chunks[c].GetSize()), brush,
                              position);
        }
        PressEdgesAlike(chunks, maps);
    }

private:
    // The two maps of chunks that meet are drawn with their edge texels on the same line, the border
    // (plane.vert), so a texel pair that differs would open a crack in the snow there; a stamp's
    // rounding to whole pixels can press the two a pixel of the brush apart. Each pair that stamps
    // reached since the maps' last upload is raised to the larger of its two: along x first, so that
    // where four maps meet, the corner texels end alike too.
    static void PressEdgesAlike(const std::vector<TerrainChunk>& chunks, std::vector<TraceMap>& maps)
    {
        for (int axis : {0, 1}) {
            for (size_t low = 0; low < chunks.size(); ++low) {
                for (size_t high = 0; high < chunks.size(); ++high) {
                    if (NextAlong(chunks[low], chunks[high], axis))
                        PressSeamAlike(maps[low], maps[high], axis);
                }
            }
        }
    }

    // Whether `high` lies one chunk on from `low` along world x (axis 0) or z (axis 1).
    static bool NextAlong(const TerrainChunk& low, const TerrainChunk& high, int axis)
    {
        const glm::vec3 d = high.GetTransform()->getLocalPosition() - low.GetTransform()->getLocalPosition();
        const glm::vec2 steps = glm::round(glm::vec2(d.x, d.z) / low.GetSize());
        return steps == (axis == 0 ? glm::vec2(1.0f, 0.0f) : glm::vec2(0.0f, 1.0f));
    }

    // The last column (axis 0) or row (axis 1) of `low` and the first of `high`, pixel by pixel along
    // the seam, where either map changed.
    static void PressSeamAlike(TraceMap& low, TraceMap& high, int axis)
    {
        const glm::ivec2 size = low.GetResolution();
        if (high.GetResolution() != size)
            return;
        const int last = size[axis] - 1;
        const int other = 1 - axis;
        int begin = size[other], end = 0;
        auto reach = [&](const PixelRect& changed, int edge) {
            const int lo[2] = {changed.x0, changed.y0}, hi[2] = {changed.x1, changed.y1};
            if (!changed.IsEmpty() && lo[axis] <= edge && edge < hi[axis]) {
                begin = std::min(begin, lo[other]);
                end = std::max(end, hi[other]);
            }
        };
        reach(low.GetChangedRect(), last);
        reach(high.GetChangedRect(), 0);
        for (int along = begin; along < end; ++along) {
            const glm::ivec2 lowPixel = axis == 0 ? glm::ivec2(last, along) : glm::ivec2(along, last);
            const glm::ivec2 highPixel = axis == 0 ? glm::ivec2(0, along) : glm::ivec2(along, 0);
            const float pressed = std::max(low.GetPixel(lowPixel), high.GetPixel(highPixel));
            low.Raise(lowPixel, pressed);
            high.Raise(highPixel, pressed);
        }
    }

    glm::vec3 from;
    glm::vec3 to;
    int count = 1;
};

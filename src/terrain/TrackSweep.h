// TrackSweep: where one frame presses the brush: along the straight way the car went since the
// previous frame, at steps short enough that the track's walls run straight at any frame rate.
#pragma once

#include <glm/glm.hpp>

#include <cmath>

// The longest step between two presses. With the brush's round core of 2 units, presses 0.5 apart
// leave the wall where the wheels run (1.9 units out) fully pressed, and the wall's ripple under
// 0.02 units.
inline constexpr float trackStampSpacing = 0.5f;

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

private:
    glm::vec3 from;
    glm::vec3 to;
    int count = 1;
};

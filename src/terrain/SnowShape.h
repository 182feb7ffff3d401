// SnowShape: how deep the car's tracks press the snow, the C++ side of what plane.vert does to every
// vertex of the snow field; a test runs plane.vert against these.
#pragma once

#include <algorithm>

// The least depth of a full-strength track, in world units: a full track presses the snow down to
// the car's plane, y = 0, or this far below the untouched snow where that lies lower.
inline constexpr float snowTrackDepth = 0.3f;

// Heights this close to snowTrackDepth blend its two cases, so that the floor of a track has no
// crease where the snow beside it rises past snowTrackDepth.
inline constexpr float snowPressBlend = 0.15f;

// How far a full track presses snow of this height down: the whole height where that is well above
// snowTrackDepth, snowTrackDepth where it is well below, and a smooth maximum of the two in between.
inline float snowFullPress(float height)
{
    const float blend = std::clamp(height - snowTrackDepth, -snowPressBlend, snowPressBlend) + snowPressBlend;
    return std::max(height, snowTrackDepth + blend * blend / (4.0f * snowPressBlend));
}

// The snow's height once pressed by a trace of 0 (none) to 1 (a full track). It never rises with the
// trace, and never falls as the untouched height rises.
inline float snowDisplacement(float height, float trace) { return height - trace * snowFullPress(height); }

// What the process tests look for in screenshots of the program: its colours, the pixels that
// changed between two shots, and the zoomed-out orbit view of the scene judged by its regions.
#pragma once

#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>

inline double luminance(Rgb p) { return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b; }

// The car's red paint.
inline bool carPaint(Rgb p) { return p.r > 110 && p.r > p.g + 60 && p.r > p.b + 60; }

// The clear colour, which shows only where nothing was drawn.
inline bool clearColour(Rgb p)
{
    return std::abs(p.r - 66) <= 2 && std::abs(p.g - 117) <= 2 && std::abs(p.b - 250) <= 2;
}

// Pixels whose channels moved by more than 12 in all between the two shots.
inline long changedPixels(const Screenshot& a, const Screenshot& b)
{
    long n = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        Rgb p = a.pixels[i], q = b.pixels[i];
        n += (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 12) ? 1 : 0;
    }
    return n;
}

// The orbit view of the standing car, zoomed out to 90 degrees in the program's window, and a later
// frame of it: the sky box above the horizon, bright snow below, the red car in the middle, and
// falling snow, the only thing that moves. The screenshots are of the whole window, so their size
// is the window's.
inline void expectSkySnowCarAndSnowfall(const Screenshot& shot, const Screenshot& later)
{
    Rgb sky = shot.mean({0, 0, shot.width, 60});
    EXPECT_GT(sky.b, sky.r) << "the sky is a cold blue-grey";
    EXPECT_GT(luminance(sky), 150.0);
    EXPECT_GT(std::abs(sky.r - 66), 40) << "the clear colour shows where the sky box should be";
    EXPECT_GT(luminance(shot.mean({0, 520, shot.width, shot.height})), 140.0) << "snow is bright";
    EXPECT_GT(shot.count({450, 200, 950, 600}, carPaint), 2000) << "no car in the middle of the orbit view";
    EXPECT_LT(shot.count({0, 0, 300, shot.height}, carPaint), 50) << "car colours away from the car";

    // The flakes are aged by the whole frame in the update that spawns them, so a frame longer than
    // about two seconds carries each one to the ground before it is ever drawn; below that the
    // snowfall shows at any frame rate.
    long changed = changedPixels(shot, later);
    EXPECT_GT(changed, 20) << "no snow is falling";
    EXPECT_LT(changed, static_cast<long>(shot.pixels.size() / 20)) << "more than falling snow changed";
}

// StartupPhases: how long each kind of start-up work took, charged as each step ends, for the
// start-up benchmark to print; the program itself shows nothing of it.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>

// The kinds of work of the set-up that Application runs, in the order they first come.
enum class StartupPhase { Gui, Shaders, PlaneAndPatches, Images, HeightMaps, TraceMaps, Models, Particles, Count };

class StartupPhases {
public:
    // Charges the time since the previous step ended, or since this record was made, to `phase`;
    // a kind of work that comes back, such as the images, adds up.
    void End(StartupPhase phase)
    {
        const Clock::time_point now = Clock::now();
        seconds[static_cast<size_t>(phase)] += std::chrono::duration<double>(now - last).count();
        last = now;
    }

    double GetSeconds(StartupPhase phase) const { return seconds[static_cast<size_t>(phase)]; }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    std::array<double, static_cast<size_t>(StartupPhase::Count)> seconds{};
};

// Runs that end unexpectedly within seconds of their start, counted in a row across starts:
// the third in a row makes the next start clear the engine's caches. Qt-free.
#pragma once

#include <chrono>
#include <optional>

namespace mivo {

// Short unexpected ends in a row that make the next start clear the caches.
inline constexpr int kCrashLoopRuns = 3;
// A run that lives this long no longer counts toward a crash loop.
inline constexpr std::chrono::seconds kShortRun{10};

// What a start reads of the last run: the count in its marker when it ended unexpectedly
// (0 for a marker without one), nothing when it ended cleanly or none ran.
struct CrashLoopStart {
    // The caches go before the first profile.
    bool clearCaches;
    // What this run's marker holds until the run has lived kShortRun: the short ends in a row,
    // this run counted as one. It starts over after the caches were cleared.
    int shortEndsIfThisEndsSoon;
};

CrashLoopStart crashLoopStart(std::optional<int> lastRunShortEnds);

// The count a run's marker holds once the run has lived `lived`.
int shortEndsAfter(int shortEndsIfThisEndsSoon, std::chrono::steady_clock::duration lived);

} // namespace mivo

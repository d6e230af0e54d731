/*
 * Pure arithmetic on the marker's count; reading and storing the marker is left to the caller.
 */
#include "crash_loop.h"

#include <algorithm>

namespace mivo {

CrashLoopStart crashLoopStart(std::optional<int> lastRunShortEnds) {
    // A damaged marker's negative count counts as none.
    const int before = std::max(0, lastRunShortEnds.value_or(0));
    // Counts 0, 1 and 2 give 1, 2 and 3; a 3 clears the caches and gives 1.
    if (before >= kCrashLoopRuns) {
        return {.clearCaches = true, .shortEndsIfThisEndsSoon = 1};
    }
    return {.clearCaches = false, .shortEndsIfThisEndsSoon = before + 1};
}

int shortEndsAfter(int shortEndsIfThisEndsSoon, std::chrono::steady_clock::duration lived) {
    // A run of exactly kShortRun already resets the count.
    return lived >= kShortRun ? 0 : shortEndsIfThisEndsSoon;
}

} // namespace mivo

// A run of the program that did not end cleanly, as the next start finds it: told by the
// engine's run record and recorded by the controller. Qt-free.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace mivo {

struct PreviousRun {
    // Since the epoch; nothing when its marker was lost.
    std::optional<std::chrono::system_clock::time_point> startedAt;
    // "signal SIGSEGV at 0x000000000000002a", "signal SIGABRT", or "unknown" (kill -9, power
    // loss) when it left no crash line.
    std::string endedBy;
    // The faulting thread's frames as the crash line has them.
    std::vector<std::string> backtrace;
    // The runs in a row, this one the last, that ended unexpectedly within seconds of their
    // start (see crash_loop.h); 0 for a marker written before the count was kept.
    int shortEndsInARow = 0;
};

} // namespace mivo

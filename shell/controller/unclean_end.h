#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace mivo {

inline constexpr char kUncleanEndType[] = "previous_run_ended_unexpectedly";

// The last run of the program ended without its clean end (a crash, a kill, a power loss), as
// the start found it.
struct UncleanEnd {
    std::optional<std::chrono::system_clock::time_point> startedAt;
    // "signal SIGSEGV at 0x000000000000002a", or "unknown".
    std::string endedBy;
    std::vector<std::string> backtrace;
};

} // namespace mivo

#pragma once

#include "previous_run.h"

namespace mivo {

// The record of a last run that ended without its clean end (a crash, a kill, a power loss).
inline constexpr char kUncleanEndType[] = "previous_run_ended_unexpectedly";
// The start after a crash loop: the engine's caches it cleared before the first profile.
inline constexpr char kCrashLoopCachesClearedType[] = "crash_loop_caches_cleared";

} // namespace mivo

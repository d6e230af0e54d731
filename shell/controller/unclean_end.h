#pragma once

#include "previous_run.h"

namespace mivo {

// The record of a last run that ended without its clean end (a crash, a kill, a power loss).
inline constexpr char kUncleanEndType[] = "previous_run_ended_unexpectedly";

} // namespace mivo

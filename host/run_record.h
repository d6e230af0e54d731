// How each run of the host ends, kept in the application-data folder so that the next start
// knows: the run marker in the log folder (the same as on Linux) and the minidump of an
// unhandled exception in the crash folder.
#pragma once

#include "engine_project.h"

#include <optional>
#include <string>

namespace mivo::host {

// Once this start is the program's one run, before the engine: what the last run left, then
// this run's marker and its crash dump armed. Nothing when the last run ended cleanly or none
// ran.
std::optional<engine::PreviousRunEnding> BeginRun(const std::wstring& applicationFolder);
std::optional<engine::PreviousRunEnding> BeginRun();

// The clean end (window closed, the end of the session): no dump any more and no marker, so
// the next start finds nothing. Safe to call more than once, and without BeginRun.
void EndRunCleanly();

} // namespace mivo::host

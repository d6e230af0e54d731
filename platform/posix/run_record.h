// How each run of the program ends, kept in the log folder so that the next start knows: a
// marker while it runs, taken away at a clean end, and the crash lines. Qt-free.
#pragma once

#include "previous_run.h"
#include "run_marker.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mivo {

// At start, before anything records, in an existing log folder: what the last run left, then
// this run's marker (with the crash loop's count) and the crash line file opened for the
// handler.
std::optional<PreviousRun> beginRun(const std::filesystem::path& logFolder);

// The marker and crash lines of the last run. Nothing when it ended cleanly, when none ran,
// or when the run that wrote the marker is this program still running.
std::optional<PreviousRun> readPreviousRun(const std::filesystem::path& logFolder);

// The crash line file's text as the next start reads it: the last crash line and its frames.
// Nothing for a text without one.
std::optional<PreviousRun> lastCrash(const std::string& crashLines);

// This run's marker, replacing the last one in one step. False when it could not be written.
// `shortEnds`: the crash loop's count should this run end now (crash_loop.h).
bool writeRunMarker(const std::filesystem::path& logFolder, std::int64_t processId,
                    std::chrono::system_clock::time_point startedAt, int shortEnds);

// The marker's crash loop count once this run has lived `lived`: none after kShortRun.
void settleRunMarker(const std::filesystem::path& logFolder,
                     std::chrono::steady_clock::duration lived);

// The clean end: the next start finds no marker.
void removeRunMarker(const std::filesystem::path& logFolder);

// The crash line file emptied of the last run's lines and opened for this run's handler
// (append, close-on-exec, the user's alone); -1 when it cannot be opened.
int openCrashLineFile(const std::filesystem::path& logFolder);

} // namespace mivo

// The run marker's file in the log folder on Windows: written whole or not at all, read back
// by the next start, removed at a clean end. The text is run_marker.h's, shared with Linux.
#pragma once

#include <optional>
#include <string>

namespace mivo::win32 {

// Replaces the marker: a temporary file beside it, flushed, then moved over it in one step, so
// a crash or a power loss leaves the old marker or the new one. The folder is created, the
// user's alone, when missing. False when any step failed.
bool WriteRunMarker(const std::wstring& logFolder, const std::string& text);

// The marker's text; nothing without one (or one larger than any marker this program writes).
std::optional<std::string> ReadRunMarker(const std::wstring& logFolder);

void RemoveRunMarker(const std::wstring& logFolder);

// True when the process is running the same executable as this one, and is not this one: the
// marker's run has not ended at all.
bool IsOtherRunOfThisProgram(unsigned long processId);

} // namespace mivo::win32

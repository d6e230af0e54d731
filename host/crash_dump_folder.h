// The folder of minidumps that unhandled exceptions leave: their names, how many are kept, and
// what the next start reads back from one.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace mivo::host {

inline constexpr wchar_t kCrashDumpFolderName[] = L"crashes";
inline constexpr std::size_t kKeptCrashDumps = 5;

// "20240131-101500-123-4711.dmp": the run's start in UTC to the millisecond and its process id,
// so names sort by time and the next start finds the dump of the run its marker names.
std::wstring CrashDumpFileName(std::chrono::system_clock::time_point startedAt, DWORD processId);

// Leaves at most `keep` dumps, the newest by name. Empty ones are removed first: they are the
// files of runs that were killed or ended cleanly without a dump.
void PruneCrashDumps(const std::wstring& folder, std::size_t keep);

struct DumpedException {
    DWORD code = 0;
    std::uint64_t address = 0;
    // An access violation's data address; nothing for other exceptions.
    std::optional<std::uint64_t> accessed;
};

// The exception stream of a minidump file, every offset checked against the file's size;
// nothing for a file that is missing, empty or not a minidump with an exception.
std::optional<DumpedException> ReadDumpedException(const std::wstring& path);

// "exception 0xc0000005 at 0x... accessing 0x..."
std::string ExceptionText(const DumpedException& exception);

} // namespace mivo::host

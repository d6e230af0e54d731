// Whole-line appends to a text file: the one file facility of the log. One implementation per
// platform (posix/, win32/), chosen by the build; both keep the same promises.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace mivo {

// Appends `line` (ending in "\n") so that the file holds only whole lines: a failed or short
// write leaves the file as it was, and a line after a torn one (the process killed mid-write)
// starts on a line of its own. Creates the file, never the folder; the file is kept readable
// and writable by the user alone. False when the line is not in the file.
bool appendWholeLine(const std::filesystem::path& file, std::string_view line);

// A file kept in two generations: before a line would take `file` past `maximumBytes`, it
// becomes `olderGeneration`, replacing the one there.
struct RotatingLineFile {
    std::filesystem::path file;
    std::filesystem::path olderGeneration;
    std::uintmax_t maximumBytes = 0;
};

bool appendWholeLine(const RotatingLineFile& target, std::string_view line);

} // namespace mivo

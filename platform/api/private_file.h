// Small files of the user's data in the program's own folder, written whole or not at all.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mivo {

// Replaces `file` with `content`: written to a temporary file beside it (for the user alone),
// flushed to the disk and renamed over it, so a crash leaves the old file or the new one,
// never half of either. The folder is made private first. False when any step failed.
bool writePrivateFile(const std::filesystem::path& file, std::string_view content);

// The same whole-or-nothing replacement in a folder that is not the program's (the desktop's
// autostart folder): made when missing, its rights left as they are. POSIX only.
bool replaceFileWhole(const std::filesystem::path& file, std::string_view content);

// The whole file; nothing when it cannot be read or is larger than `maxBytes`.
std::optional<std::string> readSmallFile(const std::filesystem::path& file, std::size_t maxBytes);

} // namespace mivo

#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace mivo {

// The "at" of the newest whole record in the log file in `logFolder` (the older generation's
// when the file is empty or gone); nothing without one. Reads only the file's end.
std::optional<std::string> lastRecordTime(const std::filesystem::path& logFolder);

} // namespace mivo

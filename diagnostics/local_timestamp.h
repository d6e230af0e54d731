#pragma once

#include <chrono>
#include <string>

namespace mivo {

// Local wall-clock time without a zone: 2025-03-04T09:05:07.042318, or
// 2025-03-04T09:05:07.042 when the reading falls on a whole millisecond.
std::string formatLocalTimestamp(std::chrono::system_clock::time_point when);

} // namespace mivo

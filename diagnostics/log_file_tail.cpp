#include "log_file_tail.h"

#include "log_file_appender.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace mivo {
namespace {

// Longer than any line the log keeps in practice; a longer last line only means an older one
// is read.
constexpr std::streamoff kTailBytes = 256 * 1024;

std::optional<std::string> lastTimeIn(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        return std::nullopt;
    }
    const std::streamoff size = in.tellg();
    const std::streamoff start = size > kTailBytes ? size - kTailBytes : 0;
    in.seekg(start);
    std::string tail(static_cast<std::size_t>(size - start), '\0');
    if (!in.read(tail.data(), static_cast<std::streamsize>(tail.size()))) {
        return std::nullopt;
    }
    // Only whole lines count: the last one may have been torn by the end of the run, the
    // first one cut by where the reading began.
    std::size_t end = tail.rfind('\n');
    while (end != std::string::npos && end > 0) {
        const std::size_t begin = tail.rfind('\n', end - 1);
        if (begin == std::string::npos && start > 0) {
            break;
        }
        const std::size_t from = begin == std::string::npos ? 0 : begin + 1;
        const auto record =
            nlohmann::json::parse(tail.begin() + static_cast<std::ptrdiff_t>(from),
                                  tail.begin() + static_cast<std::ptrdiff_t>(end), nullptr, false);
        if (record.is_object() && record.contains("at") && record["at"].is_string()) {
            return record["at"].get<std::string>();
        }
        if (begin == std::string::npos) {
            break;
        }
        end = begin;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> lastRecordTime(const std::filesystem::path& logFolder) {
    if (auto time = lastTimeIn(logFolder / kLogFileName)) {
        return time;
    }
    return lastTimeIn(logFolder / kOlderLogFileName);
}

} // namespace mivo

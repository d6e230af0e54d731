/*
 * Writes and reads the small JSON marker that describes a run: its process, start time and count
 * of short ends. runMarkerText prints the three integers, and parseRunMarker looks each one up by
 * itself through integerMember. A damaged or missing member therefore leaves only its own field
 * unset, and the order in the text does not matter.
 */
#include "run_marker.h"

#include <charconv>
#include <limits>

namespace mivo {
namespace {

// The quotes belong to the search text, so a longer name that merely ends in pid does not match.
constexpr std::string_view kProcessKey = "\"pid\"";
constexpr std::string_view kStartedAtKey = "\"started_at_us\"";
constexpr std::string_view kShortEndsKey = "\"short_ends\"";

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view skipSpace(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

// The integer after `"key":`. Only the marker's own flat object is read, so a key is found by
// its quoted name; a number that goes on as a fraction or exponent is no integer.
std::optional<std::int64_t> integerMember(std::string_view text, std::string_view key) {
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = skipSpace(text.substr(at + key.size()));
    if (rest.empty() || rest.front() != ':') {
        return std::nullopt;
    }
    rest = skipSpace(rest.substr(1));
    std::int64_t value = 0;
    // from_chars reports an error for a missing number and for one beyond 64 bits; both count as
    // absent.
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc{}) {
        return std::nullopt;
    }
    const std::string_view after = skipSpace(rest.substr(static_cast<std::size_t>(end - rest.data())));
    // The delimiter proves that the number is whole. Text torn after {"pid":12 is refused, as more
    // digits may have followed, and 12.5 stops at the point.
    if (after.empty() || (after.front() != ',' && after.front() != '}')) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::string runMarkerText(std::int64_t processId, std::chrono::system_clock::time_point startedAt,
                          int shortEnds) {
    // Anything finer than a microsecond is cut off, so a time read back can differ slightly from
    // the one written.
    const auto since =
        std::chrono::duration_cast<std::chrono::microseconds>(startedAt.time_since_epoch());
    return "{\"pid\":" + std::to_string(processId) +
           ",\"started_at_us\":" + std::to_string(since.count()) +
           ",\"short_ends\":" + std::to_string(shortEnds) + "}\n";
}

RunMarker parseRunMarker(std::string_view text) {
    RunMarker marker;
    const std::string_view trimmed = skipSpace(text);
    if (trimmed.empty() || trimmed.front() != '{') {
        return marker;
    }
    marker.processId = integerMember(trimmed, kProcessKey);
    if (const auto since = integerMember(trimmed, kStartedAtKey)) {
        marker.startedAt =
            std::chrono::system_clock::time_point(std::chrono::microseconds(*since));
    }
    if (const auto count = integerMember(trimmed, kShortEndsKey);
        count && *count >= 0 && *count <= std::numeric_limits<int>::max()) {
        marker.shortEnds = static_cast<int>(*count);
    }
    return marker;
}

} // namespace mivo

// The run marker's text: which process started when. The engine's run record on Linux and the
// Windows host write and read the same form. Qt-free and free of any JSON library, so that the
// cross build of the Windows host compiles it too.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mivo {

inline constexpr char kRunMarkerFileName[] = "last-run.json";

struct RunMarker {
    std::optional<std::int64_t> processId;
    std::optional<std::chrono::system_clock::time_point> startedAt;
    // Short unexpected ends in a row should this run end now (crash_loop.h); nothing in a
    // marker written before the count existed.
    std::optional<int> shortEnds;
};

// {"pid":1234,"started_at_us":1700000000000000,"short_ends":0} and a line end.
std::string runMarkerText(std::int64_t processId, std::chrono::system_clock::time_point startedAt,
                          int shortEnds = 0);

// What a marker's text says; a field that is missing or not an integer is left out, so a torn
// or foreign marker still counts as a run that did not end cleanly.
RunMarker parseRunMarker(std::string_view text);

} // namespace mivo

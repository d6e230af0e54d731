// The window's state as the program keeps it between runs: a small JSON object with a version,
// so that a file from another version reads as unknown rather than as a wrong place.
#pragma once

#include "screen_geometry.h"

#include <optional>
#include <string>
#include <string_view>

namespace mivo {

inline constexpr char kWindowStateFileName[] = "window-state.json";

std::string windowStateText(const WindowState& state);

// Nothing for text that is not this form: broken JSON, another version, a missing or wrongly
// typed member, a size that is not positive, a number that is not finite.
std::optional<WindowState> parseWindowState(std::string_view text);

} // namespace mivo

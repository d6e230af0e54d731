/*
 * Turns the window's state into a versioned JSON object and back. Reading checks that each member
 * is there and of its type before taking its value, so a damaged text gives nothing rather than an
 * exception or half a state. Both directions spell out the member names, so a rename must be made
 * in each.
 */
#include "window_state_text.h"

#include "json_text.h"

#include <cmath>

namespace mivo {
namespace {

constexpr int kVersion = 1;

std::optional<double> finiteNumber(const nlohmann::ordered_json& object, const char* name) {
    const auto member = object.find(name);
    if (member == object.end() || !member->is_number()) {
        return std::nullopt;
    }
    // Reached for JSON numbers alone: get<double>() would throw on a string.
    const double value = member->get<double>();
    return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

} // namespace

std::string windowStateText(const WindowState& state) {
    return encodeJsonText({{"version", kVersion},
                           {"screen", state.screen},
                           {"x", state.geometry.topLeft.x},
                           {"y", state.geometry.topLeft.y},
                           {"width", state.geometry.size.width},
                           {"height", state.geometry.size.height},
                           {"maximized", state.maximized}});
}

std::optional<WindowState> parseWindowState(std::string_view text) {
    const std::optional<nlohmann::ordered_json> json = parseJsonText(text, 4);
    if (!json || !json->is_object()) {
        return std::nullopt;
    }
    const auto version = json->find("version");
    const auto screen = json->find("screen");
    const auto maximized = json->find("maximized");
    // Each iterator is compared with end() before it is dereferenced, so the order of these tests
    // matters. A version written as the string "1" is refused like a 2.
    if (version == json->end() || *version != kVersion || screen == json->end() ||
        !screen->is_string() || maximized == json->end() || !maximized->is_boolean()) {
        return std::nullopt;
    }
    const auto x = finiteNumber(*json, "x");
    const auto y = finiteNumber(*json, "y");
    const auto width = finiteNumber(*json, "width");
    const auto height = finiteNumber(*json, "height");
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0) {
        return std::nullopt;
    }
    return WindowState{screen->get<std::string>(), {{*x, *y}, {*width, *height}},
                       maximized->get<bool>()};
}

} // namespace mivo

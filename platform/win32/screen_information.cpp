/*
 * Turns the system's physical display list and pointer position into logical pixels. Nothing is
 * cached but the DPI source: each call enumerates the displays again, so a changed arrangement
 * shows at the next call.
 */
#include "screen_information.h"

#include <algorithm>

namespace mivo::win32 {

ScreenInformation::ScreenInformation(DpiSource dpi) : dpi(dpi) {
}

std::vector<DisplayInfo> ScreenInformation::AllDisplays() const {
    std::vector<DisplayInfo> displays;
    for (const PhysicalDisplay& display : PhysicalDisplays(dpi)) {
        displays.push_back(toLogical(display));
    }
    return displays;
}

std::optional<DisplayInfo> ScreenInformation::PrimaryDisplay() const {
    const std::vector<DisplayInfo> displays = AllDisplays();
    const auto primary = std::find_if(displays.begin(), displays.end(),
                                      [](const DisplayInfo& display) { return display.primary; });
    if (primary == displays.end()) {
        return std::nullopt;
    }
    return *primary;
}

std::optional<LogicalPoint> ScreenInformation::CursorScreenPoint() const {
    POINT point{};
    const std::vector<PhysicalDisplay> displays = PhysicalDisplays(dpi);
    // Without a display there is no scale to convert by, so an empty list gives nothing, just as a
    // failed pointer query does.
    if (!GetCursorPos(&point) || displays.empty()) {
        return std::nullopt;
    }
    const PhysicalPoint pointer{point.x, point.y};
    return toLogical(pointer, displayAt(displays, pointer));
}

} // namespace mivo::win32

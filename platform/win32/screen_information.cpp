#include "screen_information.h"

#include <algorithm>

namespace mivo::win32 {

ScreenInformation::ScreenInformation(DpiSource dpi) : dpi(dpi) {
}

std::vector<DisplayInfo> ScreenInformation::allDisplays() const {
    std::vector<DisplayInfo> displays;
    for (const PhysicalDisplay& display : physicalDisplays(dpi)) {
        displays.push_back(toLogical(display));
    }
    return displays;
}

std::optional<DisplayInfo> ScreenInformation::primaryDisplay() const {
    const std::vector<DisplayInfo> displays = allDisplays();
    const auto primary = std::find_if(displays.begin(), displays.end(),
                                      [](const DisplayInfo& display) { return display.primary; });
    if (primary == displays.end()) {
        return std::nullopt;
    }
    return *primary;
}

std::optional<LogicalPoint> ScreenInformation::cursorScreenPoint() const {
    POINT point{};
    const std::vector<PhysicalDisplay> displays = physicalDisplays(dpi);
    if (!GetCursorPos(&point) || displays.empty()) {
        return std::nullopt;
    }
    const PhysicalPoint pointer{point.x, point.y};
    return toLogical(pointer, displayAt(displays, pointer));
}

} // namespace mivo::win32

#include "screen_information.h"

#include <algorithm>

namespace mivo::win32 {
namespace {

struct Enumeration {
    const DpiSource* dpi;
    std::vector<DisplayInfo> displays;
};

BOOL CALLBACK addDisplay(HMONITOR monitor, HDC, LPRECT, LPARAM context) {
    auto* enumeration = reinterpret_cast<Enumeration*>(context);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info)) {
        return TRUE; // gone meanwhile
    }
    const double scale = scaleFactor(enumeration->dpi->forMonitor(monitor));
    enumeration->displays.push_back({
        .bounds = toLogical(info.rcMonitor, scale),
        .visibleArea = toLogical(info.rcWork, scale),
        .scaleFactor = scale,
        .primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0,
    });
    return TRUE;
}

} // namespace

ScreenInformation::ScreenInformation(DpiSource dpi) : dpi(dpi) {
}

std::vector<DisplayInfo> ScreenInformation::allDisplays() const {
    Enumeration enumeration{&dpi, {}};
    EnumDisplayMonitors(nullptr, nullptr, addDisplay, reinterpret_cast<LPARAM>(&enumeration));
    return std::move(enumeration.displays);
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
    if (!GetCursorPos(&point)) {
        return std::nullopt;
    }
    const double scale =
        scaleFactor(dpi.forMonitor(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST)));
    return LogicalPoint{point.x / scale, point.y / scale};
}

} // namespace mivo::win32

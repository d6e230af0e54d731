/*
 * Computes where the window goes from the displays, the pointer and the window's size, without
 * touching the window. A first placement takes the display under the pointer, cuts the size to its
 * work area and centres it. A restored one looks its display up by name instead and keeps the
 * stored rectangle where that still fits.
 */
#include "window_placement.h"

#include <algorithm>

namespace mivo {
namespace {

LogicalPoint visibleOrigin(const Display& display) {
    return display.visiblePosition.value_or(LogicalPoint{0, 0});
}

// Half-open, so a pointer on the edge between two side-by-side displays belongs to one only.
bool holdsPoint(const Display& display, LogicalPoint point) {
    // With displays 1920 wide starting at x 0 and 1920, a pointer at x 1920 belongs to the second.
    const LogicalPoint origin = visibleOrigin(display);
    return point.x >= origin.x && point.x < origin.x + display.size.width && point.y >= origin.y &&
           point.y < origin.y + display.size.height;
}

// Each side is cut by itself, so the proportions may change: 1600x900 within 1280x1000 becomes
// 1280x900.
LogicalSize within(LogicalSize size, LogicalSize area) {
    return {std::min(size.width, area.width), std::min(size.height, area.height)};
}

LogicalRect workArea(const Display& display) {
    return {visibleOrigin(display), display.visibleSize.value_or(display.size)};
}

LogicalRect centredIn(LogicalSize window, const LogicalRect& area) {
    // A 1200x800 window in a 1920x1040 area at (0, 40) goes to (360, 160).
    const LogicalSize size = within(window, area.size);
    // Once shrunk, the window fills the area exactly; centring cannot push it out.
    return {{area.topLeft.x + (area.size.width - size.width) / 2,
             area.topLeft.y + (area.size.height - size.height) / 2},
            size};
}

// Shared edges count as inside, so a window that fills the area exactly is left as it is.
bool liesInside(const LogicalRect& rect, const LogicalRect& area) {
    return rect.topLeft.x >= area.topLeft.x && rect.topLeft.y >= area.topLeft.y &&
           rect.topLeft.x + rect.size.width <= area.topLeft.x + area.size.width &&
           rect.topLeft.y + rect.size.height <= area.topLeft.y + area.size.height;
}

} // namespace

const Display& displayUnderPointer(const ScreenLayout& layout) {
    for (const Display& display : layout.displays) {
        if (holdsPoint(display, layout.pointer)) {
            return display;
        }
    }
    return layout.primary;
}

LogicalRect workAreaUnderPointer(const ScreenLayout& layout) {
    return workArea(displayUnderPointer(layout));
}

LogicalRect fittedWindowRect(LogicalSize window, const ScreenLayout& layout) {
    return centredIn(window, workAreaUnderPointer(layout));
}

LogicalSize fittedMinimumSize(LogicalSize minimum, const ScreenLayout& layout) {
    return within(minimum, workAreaUnderPointer(layout).size);
}

std::optional<LogicalRect> restoredWindowRect(const WindowState& stored,
                                              const std::vector<Display>& displays) {
    const auto display = std::find_if(displays.begin(), displays.end(), [&](const Display& each) {
        return each.name == stored.screen;
    });
    if (display == displays.end()) {
        return std::nullopt;
    }
    const LogicalRect area = workArea(*display);
    // A window that sticks out is centred, not pushed back to the nearest edge: 800x600 at x 1500
    // in a 1920x1040 area at (0, 0) ends at 2300 and so goes to (560, 220).
    return liesInside(stored.geometry, area) ? stored.geometry
                                             : centredIn(stored.geometry.size, area);
}

} // namespace mivo

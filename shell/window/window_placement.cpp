#include "window_placement.h"

#include <algorithm>

namespace mivo {
namespace {

LogicalPoint visibleOrigin(const Display& display) {
    return display.visiblePosition.value_or(LogicalPoint{0, 0});
}

// Half-open, so a pointer on the edge between two side-by-side displays belongs to one only.
bool holdsPoint(const Display& display, LogicalPoint point) {
    const LogicalPoint origin = visibleOrigin(display);
    return point.x >= origin.x && point.x < origin.x + display.size.width && point.y >= origin.y &&
           point.y < origin.y + display.size.height;
}

LogicalSize within(LogicalSize size, LogicalSize area) {
    return {std::min(size.width, area.width), std::min(size.height, area.height)};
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
    const Display& display = displayUnderPointer(layout);
    return {visibleOrigin(display), display.visibleSize.value_or(display.size)};
}

LogicalRect fittedWindowRect(LogicalSize window, const ScreenLayout& layout) {
    const LogicalRect area = workAreaUnderPointer(layout);
    const LogicalSize size = within(window, area.size);
    // Once shrunk, the window fills the area exactly; centring cannot push it out.
    return {{area.topLeft.x + (area.size.width - size.width) / 2,
             area.topLeft.y + (area.size.height - size.height) / 2},
            size};
}

LogicalSize fittedMinimumSize(LogicalSize minimum, const ScreenLayout& layout) {
    return within(minimum, workAreaUnderPointer(layout).size);
}

} // namespace mivo

#include "window_placement.h"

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

} // namespace

const Display& displayUnderPointer(const ScreenLayout& layout) {
    for (const Display& display : layout.displays) {
        if (holdsPoint(display, layout.pointer)) {
            return display;
        }
    }
    return layout.primary;
}

LogicalPoint centredWindowPosition(LogicalSize window, const ScreenLayout& layout) {
    const Display& display = displayUnderPointer(layout);
    const LogicalSize area = display.visibleSize.value_or(display.size);
    const LogicalPoint origin = visibleOrigin(display);
    return {origin.x + (area.width - window.width) / 2,
            origin.y + (area.height - window.height) / 2};
}

} // namespace mivo

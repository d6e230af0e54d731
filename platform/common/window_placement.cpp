/*
 * Centres a window on the display under the pointer, or on the primary display when the pointer is
 * on none. The centring itself works on logical areas alone; placeCentredWindow wraps it for
 * physical input by converting displays and pointer, centring, and converting the result back.
 */
#include "window_placement.h"

#include <algorithm>

namespace mivo::placement {
namespace {

LogicalPoint visibleOrigin(const DisplayArea& display) {
    return display.visiblePosition.value_or(LogicalPoint{0, 0});
}

// Half-open, so a pointer on the edge between two side-by-side displays belongs to one only.
bool holdsPoint(const DisplayArea& display, LogicalPoint point) {
    const LogicalPoint origin = visibleOrigin(display);
    return point.x >= origin.x && point.x < origin.x + display.size.width && point.y >= origin.y &&
           point.y < origin.y + display.size.height;
}

} // namespace

std::optional<std::size_t> displayUnderPointer(const std::vector<DisplayArea>& displays,
                                               LogicalPoint pointer) {
    for (std::size_t i = 0; i < displays.size(); ++i) {
        if (holdsPoint(displays[i], pointer)) {
            return i;
        }
    }
    return std::nullopt;
}

LogicalPoint centredIn(const DisplayArea& display, LogicalSize window) {
    const LogicalSize area = display.visibleSize.value_or(display.size);
    const LogicalPoint origin = visibleOrigin(display);
    // A window 1000 wide in an area 1920 wide starts 460 from its left edge; one 2000 wide starts
    // at -40.
    return {origin.x + (area.width - window.width) / 2,
            origin.y + (area.height - window.height) / 2};
}

LogicalPoint centredWindowPosition(LogicalSize window, const DisplayArea& primary,
                                   const std::vector<DisplayArea>& displays, LogicalPoint pointer) {
    const std::optional<std::size_t> under = displayUnderPointer(displays, pointer);
    return centredIn(under ? displays[*under] : primary, window);
}

DisplayArea displayArea(const LogicalDisplay& display) {
    return {display.bounds.size, display.visibleArea.topLeft, display.visibleArea.size};
}

PhysicalRect placeCentredWindow(const std::vector<PhysicalDisplay>& displays, PhysicalPoint pointer,
                                LogicalSize window) {
    // Filled in the order of the displays, so an index into one list fits the other.
    std::vector<DisplayArea> areas;
    for (const PhysicalDisplay& display : displays) {
        areas.push_back(displayArea(toLogical(display)));
    }
    const auto primary =
        std::find_if(displays.begin(), displays.end(),
                     [](const PhysicalDisplay& display) { return display.primary; });
    // Index 0 stands in when no display is flagged primary, which needs a list that is not empty.
    const DisplayArea& primaryArea =
        areas[primary == displays.end() ? 0 : primary - displays.begin()];
    // The pointer is converted at the scale of the display that physically holds it, so that it
    // can be compared with the logical areas.
    const LogicalPoint corner = centredWindowPosition(
        window, primaryArea, areas, toLogical(pointer, displayAt(displays, pointer)));
    // The display is chosen anew here from the centred rectangle, and its scale sets the final
    // size.
    return toPhysicalWindowRect(displays, {corner, window});
}

} // namespace mivo::placement

/*
 * Converts displays from Qt's types to plain values, leaves the choice of display and the centring
 * to the shared placement functions, and converts the corner back.
 */
#include "window_centring.h"

#include "common/window_placement.h"

namespace mivo {

namespace {

placement::DisplayArea plain(const Display& display) {
    placement::DisplayArea area{{display.size.width(), display.size.height()}, {}, {}};
    // A missing visible position or size stays empty here, so the fallback is left to the
    // placement functions.
    if (display.visiblePosition) {
        area.visiblePosition =
            LogicalPoint{display.visiblePosition->x(), display.visiblePosition->y()};
    }
    if (display.visibleSize) {
        area.visibleSize = LogicalSize{display.visibleSize->width(), display.visibleSize->height()};
    }
    return area;
}

} // namespace

const Display& displayUnderPointer(const ScreenLayout& layout) {
    std::vector<placement::DisplayArea> areas;
    for (const Display& display : layout.displays) {
        areas.push_back(plain(display));
    }
    const std::optional<std::size_t> under =
        placement::displayUnderPointer(areas, {layout.pointer.x(), layout.pointer.y()});
    // `areas` was filled in the order of layout.displays, so the index fits both. The answer
    // refers into `layout`, which must outlive it.
    return under ? layout.displays[*under] : layout.primary;
}

QPointF centredWindowPosition(QSizeF windowSize, const ScreenLayout& layout) {
    const LogicalPoint corner = placement::centredIn(plain(displayUnderPointer(layout)),
                                                     {windowSize.width(), windowSize.height()});
    return QPointF(corner.x, corner.y);
}

} // namespace mivo

#include "window_centring.h"

namespace mivo {

namespace {

QPointF visibleOrigin(const Display& display) {
    return display.visiblePosition.value_or(QPointF(0, 0));
}

// Half-open, so a pointer on the edge between two side-by-side displays belongs to one only.
bool holdsPoint(const Display& display, QPointF point) {
    const QPointF origin = visibleOrigin(display);
    return point.x() >= origin.x() && point.x() < origin.x() + display.size.width() &&
           point.y() >= origin.y() && point.y() < origin.y() + display.size.height();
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

QPointF centredWindowPosition(QSizeF windowSize, const ScreenLayout& layout) {
    const Display& display = displayUnderPointer(layout);
    const QSizeF area = display.visibleSize.value_or(display.size);
    const QPointF origin = visibleOrigin(display);
    return QPointF(origin.x() + (area.width() - windowSize.width()) / 2,
                   origin.y() + (area.height() - windowSize.height()) / 2);
}

} // namespace mivo

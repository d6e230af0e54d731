#pragma once

#include "window_manager.h"

namespace mivo {

// What the screen information said at one moment.
struct ScreenLayout {
    Display primary;
    std::vector<Display> displays;
    QPointF pointer;
};

// The first display whose rectangle (visible top-left corner, full size) holds the pointer;
// the primary display when none does.
const Display& displayUnderPointer(const ScreenLayout& layout);

// Top-left corner that centres a window of this size in the visible area of the display under
// the pointer. Not clamped: a window larger than the area starts left of or above it.
QPointF centredWindowPosition(QSizeF windowSize, const ScreenLayout& layout);

} // namespace mivo

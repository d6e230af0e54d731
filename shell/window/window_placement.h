// Where the window setup puts the window: centred in the visible area of the display under the
// pointer. Plain functions over plain values: the Win32 side's tests run the same placement.
#pragma once

#include "common/screen_geometry.h"

#include <vector>

namespace mivo {

// What the screen information said at one moment.
struct ScreenLayout {
    Display primary;
    std::vector<Display> displays;
    LogicalPoint pointer;
};

// The first display whose rectangle (visible top-left corner, full size) holds the pointer;
// the primary display when none does.
const Display& displayUnderPointer(const ScreenLayout& layout);

// Top-left corner that centres a window of this size in the visible area of the display under
// the pointer (its full size at (0, 0) when it reports none). Not clamped: a window larger
// than the area starts left of or above it.
LogicalPoint centredWindowPosition(LogicalSize window, const ScreenLayout& layout);

} // namespace mivo

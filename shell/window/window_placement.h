// Where the window setup puts the window: inside the work area (the visible area, without
// panels and docks) of the display under the pointer. Plain functions over plain values: the
// Win32 side's tests run the same placement.
#pragma once

#include "screen_geometry.h"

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

// The work area of the display under the pointer: its visible area, else its full size at
// (0, 0).
LogicalRect workAreaUnderPointer(const ScreenLayout& layout);

// The window, frame included, in the work area of the display under the pointer: its size
// where it fits, else shrunk to the area, and centred there. It never starts left of or above
// the area, so the frame's top edge and the title bar under it stay on screen.
LogicalRect fittedWindowRect(LogicalSize window, const ScreenLayout& layout);

// The minimum size, yielding to a work area smaller than it.
LogicalSize fittedMinimumSize(LogicalSize minimum, const ScreenLayout& layout);

} // namespace mivo

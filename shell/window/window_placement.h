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

// Where a window left as `stored` goes back to, among the displays there are now: its
// rectangle where it still lies inside the work area of its display; else, on that display,
// its size fitted and centred as above. Nothing when its display is gone: the first start's
// placement then applies.
std::optional<LogicalRect> restoredWindowRect(const WindowState& stored,
                                              const std::vector<Display>& displays);

} // namespace mivo

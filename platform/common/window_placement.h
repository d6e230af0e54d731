// Where the window setup puts the window: centred in the visible area of the display under the
// pointer. Plain functions over plain values, shared by the module's setup and the Win32 side.
#pragma once

#include "screen_geometry.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace mivo::placement {

// One display as the screen information reports it, in logical pixels. Its own position is
// not reported: only where its visible area starts.
struct DisplayArea {
    LogicalSize size;
    std::optional<LogicalPoint> visiblePosition;
    std::optional<LogicalSize> visibleSize;
};

// The first display whose rectangle (visible top-left corner, full size) holds the pointer;
// nothing when none does, and then the primary display is meant.
std::optional<std::size_t> displayUnderPointer(const std::vector<DisplayArea>& displays,
                                               LogicalPoint pointer);

// Top-left corner that centres a window of this size in the display's visible area (its full
// size at (0, 0) when it reports none). Not clamped: a larger window starts left of or above
// the area.
LogicalPoint centredIn(const DisplayArea& display, LogicalSize window);

// Both steps: centred on the display under the pointer, or on the primary one.
LogicalPoint centredWindowPosition(LogicalSize window, const DisplayArea& primary,
                                   const std::vector<DisplayArea>& displays, LogicalPoint pointer);

DisplayArea displayArea(const LogicalDisplay& display);

// The whole placement as the system sees it: the displays in physical pixels with their DPIs
// and the pointer go through the logical plane (screen_geometry.h), the module's centring and
// back. The result is where the window of that logical size lands, in physical pixels.
// `displays` is not empty; without a display flagged primary the first one counts as primary.
PhysicalRect placeCentredWindow(const std::vector<PhysicalDisplay>& displays, PhysicalPoint pointer,
                                LogicalSize window);

} // namespace mivo::placement

// The displays and the pointer, in logical pixels: each display is converted with its own
// scale factor, the pointer with that of the display it is on.
#pragma once

#include "logical_geometry.h"

#include <optional>
#include <vector>

namespace mivo::win32 {

struct DisplayInfo {
    LogicalRect bounds;
    // The part not taken by task bars.
    LogicalRect visibleArea;
    double scaleFactor = 1;
    bool primary = false;
};

class ScreenInformation {
public:
    explicit ScreenInformation(DpiSource dpi = systemDpiSource());

    // In the system's enumeration order.
    std::vector<DisplayInfo> allDisplays() const;
    std::optional<DisplayInfo> primaryDisplay() const;
    std::optional<LogicalPoint> cursorScreenPoint() const;

private:
    DpiSource dpi;
};

} // namespace mivo::win32

// The displays and the pointer in logical pixels, in the plane of common/screen_geometry.h: each
// display keeps its physical corner and is scaled by its own factor, the pointer by that of the
// display it is on.
#pragma once

#include "logical_geometry.h"

#include <optional>
#include <vector>

namespace mivo::win32 {

// bounds, visibleArea (the part not taken by task bars), scaleFactor, primary.
using DisplayInfo = LogicalDisplay;

class ScreenInformation {
public:
    explicit ScreenInformation(DpiSource dpi = SystemDpiSource());

    // In the system's enumeration order.
    std::vector<DisplayInfo> AllDisplays() const;
    std::optional<DisplayInfo> PrimaryDisplay() const;
    std::optional<LogicalPoint> CursorScreenPoint() const;

private:
    DpiSource dpi;
};

} // namespace mivo::win32

// WindowManagerHalf::CurrentState: the window's state as the program keeps it between runs.
#include "window_manager_half.h"

#include <vector>

namespace mivo::win32 {
namespace {

// WINDOWPLACEMENT gives a top-level window's normal rectangle in workspace coordinates, which
// start at the work area of the window's monitor; a task bar at the left or top shifts them.
RECT ScreenRectOfNormalPosition(const RECT& workspace) {
    RECT rect = workspace;
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(MonitorFromRect(&workspace, MONITOR_DEFAULTTONEAREST), &info)) {
        OffsetRect(&rect, info.rcWork.left - info.rcMonitor.left,
                   info.rcWork.top - info.rcMonitor.top);
    }
    return rect;
}

} // namespace

std::optional<WindowState> WindowManagerHalf::CurrentState() const {
    HWND topLevel = TopLevelWindow();
    const std::vector<PhysicalDisplay> displays = PhysicalDisplays(dpi);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (topLevel == nullptr || displays.empty() || !GetWindowPlacement(topLevel, &placement)) {
        return std::nullopt;
    }
    // Full screen keeps the placement it came from; that is what the window goes back to.
    if (beforeFullScreen) {
        placement = beforeFullScreen->placement;
    }
    const bool maximized =
        placement.showCmd == SW_SHOWMAXIMIZED ||
        (placement.showCmd == SW_SHOWMINIMIZED && (placement.flags & WPF_RESTORETOMAXIMIZED));
    RECT rect{};
    if (beforeFullScreen || maximized || IsIconic(topLevel)) {
        rect = ScreenRectOfNormalPosition(placement.rcNormalPosition);
    } else if (!GetWindowRect(topLevel, &rect)) {
        return std::nullopt;
    }
    const PhysicalRect physical = ToPhysicalRect(rect);
    const PhysicalDisplay& display = displayFor(displays, physical);
    const double scale = scaleFactor(display.dpi);
    return WindowState{display.name,
                       {toLogical(PhysicalPoint{rect.left, rect.top}, display),
                        {(rect.right - rect.left) / scale, (rect.bottom - rect.top) / scale}},
                       maximized};
}

} // namespace mivo::win32

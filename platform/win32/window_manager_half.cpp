#include "window_manager_half.h"

#include "wide_text.h"

namespace mivo::win32 {
namespace {

constexpr LONG_PTR kFrameStyles = WS_CAPTION | WS_THICKFRAME;

std::optional<RECT> monitorRect(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) {
        return std::nullopt;
    }
    return info.rcMonitor;
}

bool setStyleAndRefreshFrame(HWND window, LONG_PTR style) {
    SetWindowLongPtrW(window, GWL_STYLE, style);
    return SetWindowPos(window, nullptr, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER |
                            SWP_FRAMECHANGED) != FALSE;
}

} // namespace

WindowManagerHalf::WindowManagerHalf(HWND window, DpiSource dpi) : window(window), dpi(dpi) {
}

HWND WindowManagerHalf::topLevelWindow() const {
    if (!IsWindow(window)) {
        return nullptr;
    }
    return GetAncestor(window, GA_ROOT);
}

double WindowManagerHalf::scale(HWND topLevel) const {
    return scaleFactor(dpi.forWindow(topLevel));
}

std::optional<bool> WindowManagerHalf::isFullScreen() const {
    HWND topLevel = topLevelWindow();
    if (topLevel == nullptr) {
        return std::nullopt;
    }
    const LONG_PTR style = GetWindowLongPtrW(topLevel, GWL_STYLE);
    if ((style & WS_CAPTION) == WS_CAPTION) {
        return false;
    }
    RECT rect{};
    const std::optional<RECT> monitor = monitorRect(topLevel);
    return monitor && GetWindowRect(topLevel, &rect) && EqualRect(&rect, &*monitor);
}

bool WindowManagerHalf::setFullScreen(bool fullScreen) {
    HWND topLevel = topLevelWindow();
    const std::optional<bool> current = isFullScreen();
    if (!current) {
        return false;
    }
    if (*current == fullScreen) {
        return true;
    }
    if (fullScreen) {
        FrameBeforeFullScreen saved{GetWindowLongPtrW(topLevel, GWL_STYLE), {}};
        saved.placement.length = sizeof(WINDOWPLACEMENT);
        if (!GetWindowPlacement(topLevel, &saved.placement)) {
            return false;
        }
        if (IsZoomed(topLevel) || IsIconic(topLevel)) {
            ShowWindow(topLevel, SW_RESTORE);
        }
        const std::optional<RECT> monitor = monitorRect(topLevel);
        if (!monitor) {
            return false;
        }
        beforeFullScreen = saved;
        // Read again: the restore has just cleared WS_MAXIMIZE or WS_MINIMIZE.
        const LONG_PTR style = GetWindowLongPtrW(topLevel, GWL_STYLE);
        SetWindowLongPtrW(topLevel, GWL_STYLE, style & ~kFrameStyles);
        return SetWindowPos(topLevel, HWND_TOP, monitor->left, monitor->top,
                            monitor->right - monitor->left, monitor->bottom - monitor->top,
                            SWP_NOOWNERZORDER | SWP_FRAMECHANGED) != FALSE;
    }
    if (!beforeFullScreen) {
        // Made full-screen by someone else: give the frame back where the window is.
        const LONG_PTR style = GetWindowLongPtrW(topLevel, GWL_STYLE);
        return setStyleAndRefreshFrame(topLevel, style | kFrameStyles);
    }
    const FrameBeforeFullScreen saved = *beforeFullScreen;
    beforeFullScreen.reset();
    // The placement maximises or minimises again; the style bits alone would only claim it.
    const bool refreshed =
        setStyleAndRefreshFrame(topLevel, saved.style & ~(WS_MAXIMIZE | WS_MINIMIZE));
    return SetWindowPlacement(topLevel, &saved.placement) != FALSE && refreshed;
}

std::optional<bool> WindowManagerHalf::isMaximized() const {
    HWND topLevel = topLevelWindow();
    if (topLevel == nullptr) {
        return std::nullopt;
    }
    return IsZoomed(topLevel) != FALSE;
}

bool WindowManagerHalf::unmaximize() {
    HWND topLevel = topLevelWindow();
    if (topLevel == nullptr) {
        return false;
    }
    if (IsZoomed(topLevel)) {
        ShowWindow(topLevel, SW_RESTORE);
    }
    return true;
}

std::optional<bool> WindowManagerHalf::isMinimized() const {
    HWND topLevel = topLevelWindow();
    if (topLevel == nullptr) {
        return std::nullopt;
    }
    return IsIconic(topLevel) != FALSE;
}

bool WindowManagerHalf::restore() {
    HWND topLevel = topLevelWindow();
    if (topLevel == nullptr) {
        return false;
    }
    ShowWindow(topLevel, SW_RESTORE);
    return true;
}

std::optional<LogicalSize> WindowManagerHalf::size() const {
    HWND topLevel = topLevelWindow();
    RECT rect{};
    if (topLevel == nullptr || !GetWindowRect(topLevel, &rect)) {
        return std::nullopt;
    }
    return toLogical(SIZE{rect.right - rect.left, rect.bottom - rect.top}, scale(topLevel));
}

bool WindowManagerHalf::setSize(LogicalSize size) {
    HWND topLevel = topLevelWindow();
    if (topLevel == nullptr) {
        return false;
    }
    const double factor = scale(topLevel);
    return SetWindowPos(topLevel, nullptr, 0, 0, toPhysical(size.width, factor),
                        toPhysical(size.height, factor),
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

std::optional<LogicalPoint> WindowManagerHalf::position() const {
    HWND topLevel = topLevelWindow();
    RECT rect{};
    const std::vector<PhysicalDisplay> displays = physicalDisplays(dpi);
    if (topLevel == nullptr || !GetWindowRect(topLevel, &rect) || displays.empty()) {
        return std::nullopt;
    }
    const PhysicalRect window = physicalRect(rect);
    return toLogical(PhysicalPoint{rect.left, rect.top}, displayFor(displays, window));
}

bool WindowManagerHalf::setPosition(LogicalPoint topLeft) {
    const std::optional<LogicalSize> logicalSize = size();
    const std::vector<PhysicalDisplay> displays = physicalDisplays(dpi);
    if (!logicalSize || displays.empty()) {
        return false;
    }
    // On the display that will hold it, at that display's scale: with displays of different
    // DPI the window changes its physical size as it moves.
    const PhysicalRect target = toPhysicalWindowRect(displays, {topLeft, *logicalSize});
    HWND topLevel = topLevelWindow();
    const auto place = [&] {
        return SetWindowPos(topLevel, nullptr, target.left, target.top, target.right - target.left,
                            target.bottom - target.top, SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
    };
    if (!place()) {
        return false;
    }
    // Arriving on a display of another DPI, the window gets WM_DPICHANGED and the host applies
    // the system's suggested rectangle; this one is the rectangle wanted.
    RECT placed{};
    if (GetWindowRect(topLevel, &placed) && physicalRect(placed) != target) {
        return place();
    }
    return true;
}

bool WindowManagerHalf::setMinimumSize(LogicalSize size) {
    HWND topLevel = topLevelWindow();
    RECT rect{};
    if (topLevel == nullptr || !GetWindowRect(topLevel, &rect)) {
        return false;
    }
    minimumSize = size;
    const double factor = scale(topLevel);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width >= toPhysical(size.width, factor) && height >= toPhysical(size.height, factor)) {
        return true;
    }
    // Resizing to the current size is enough: the system asks WM_GETMINMAXINFO and grows it.
    return SetWindowPos(topLevel, nullptr, 0, 0, width, height,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

std::optional<std::string> WindowManagerHalf::title() const {
    HWND topLevel = topLevelWindow();
    if (topLevel == nullptr) {
        return std::nullopt;
    }
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(topLevel)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(topLevel, text.data(), static_cast<int>(text.size()))));
    return toUtf8(text);
}

bool WindowManagerHalf::setTitle(std::string_view title) {
    HWND topLevel = topLevelWindow();
    return topLevel != nullptr && SetWindowTextW(topLevel, toWide(title).c_str()) != FALSE;
}

bool WindowManagerHalf::show() {
    HWND topLevel = topLevelWindow();
    if (topLevel == nullptr) {
        return false;
    }
    ShowWindow(topLevel, SW_SHOW);
    SetForegroundWindow(topLevel);
    return IsWindowVisible(topLevel) != FALSE;
}

bool WindowManagerHalf::focus() {
    if (topLevelWindow() == nullptr) {
        return false;
    }
    SetFocus(window);
    return GetFocus() == window;
}

bool WindowManagerHalf::handleTopLevelMessage(HWND target, UINT message, WPARAM, LPARAM lparam,
                                              LRESULT* result) {
    if (message != WM_GETMINMAXINFO || !minimumSize || target != topLevelWindow()) {
        return false;
    }
    auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
    const double factor = scale(target);
    limits->ptMinTrackSize.x = toPhysical(minimumSize->width, factor);
    limits->ptMinTrackSize.y = toPhysical(minimumSize->height, factor);
    *result = 0;
    return true;
}

} // namespace mivo::win32

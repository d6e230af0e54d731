/*
 * Reads and changes the host's top-level window, converting between logical and physical pixels at
 * the boundary. Each operation looks the top-level window up again, so a destroyed window is
 * noticed at the next call. Two things are remembered between calls: the frame saved on entering
 * full screen, which leaving it consumes, and the minimum size, which SetMinimumSize stores and
 * HandleTopLevelMessage applies when the system asks for limits. The minimum therefore holds only
 * while the host passes its top-level messages on.
 */
#include "window_manager_half.h"

#include "wide_text.h"

namespace mivo::win32 {
namespace {

// The bits that full screen takes away and that are given back when no saved frame exists.
constexpr LONG_PTR kFrameStyles = WS_CAPTION | WS_THICKFRAME;

std::optional<RECT> MonitorRectOf(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) {
        return std::nullopt;
    }
    return info.rcMonitor;
}

// Windows caches the frame, so a new style shows properly only after SWP_FRAMECHANGED; the other
// flags leave position, size and order alone.
bool SetStyleAndRefreshFrame(HWND window, LONG_PTR style) {
    SetWindowLongPtrW(window, GWL_STYLE, style);
    return SetWindowPos(window, nullptr, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER |
                            SWP_FRAMECHANGED) != FALSE;
}

} // namespace

WindowManagerHalf::WindowManagerHalf(HWND window, DpiSource dpi) : window(window), dpi(dpi) {
}

HWND WindowManagerHalf::TopLevelWindow() const {
    if (!IsWindow(window)) {
        return nullptr;
    }
    return GetAncestor(window, GA_ROOT);
}

// Asked for on each use, because the window's DPI can change when it moves to another display.
double WindowManagerHalf::Scale(HWND topLevel) const {
    return scaleFactor(dpi.forWindow(topLevel));
}

// Full screen is judged from the window itself, not from `beforeFullScreen`, so it is also
// recognised when other code caused it: no caption, and a rectangle equal to the whole monitor's.
// Nothing means the window is gone; a failed rectangle query gives false.
std::optional<bool> WindowManagerHalf::IsFullScreen() const {
    HWND topLevel = TopLevelWindow();
    if (topLevel == nullptr) {
        return std::nullopt;
    }
    const LONG_PTR style = GetWindowLongPtrW(topLevel, GWL_STYLE);
    // WS_CAPTION is two bits, one of which is WS_BORDER, so the whole mask is compared: a window
    // with just a border has no caption.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        return false;
    }
    RECT rect{};
    const std::optional<RECT> monitor = MonitorRectOf(topLevel);
    return monitor && GetWindowRect(topLevel, &rect) && EqualRect(&rect, &*monitor);
}

bool WindowManagerHalf::SetFullScreen(bool fullScreen) {
    HWND topLevel = TopLevelWindow();
    const std::optional<bool> current = IsFullScreen();
    if (!current) {
        return false;
    }
    // Leaving early also protects the saved frame: entering twice would otherwise record the
    // full-screen frame as the one to go back to.
    if (*current == fullScreen) {
        return true;
    }
    if (fullScreen) {
        // Taken before the restore below, so the placement still says whether the window was
        // maximised or minimised.
        FrameBeforeFullScreen saved{GetWindowLongPtrW(topLevel, GWL_STYLE), {}};
        saved.placement.length = sizeof(WINDOWPLACEMENT);
        if (!GetWindowPlacement(topLevel, &saved.placement)) {
            return false;
        }
        if (IsZoomed(topLevel) || IsIconic(topLevel)) {
            ShowWindow(topLevel, SW_RESTORE);
        }
        // Looked up after the restore, since the restored window may lie on another monitor.
        const std::optional<RECT> monitor = MonitorRectOf(topLevel);
        if (!monitor) {
            return false;
        }
        // Kept only once the queries above have succeeded, so a failure there leaves no saved
        // frame behind.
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
        return SetStyleAndRefreshFrame(topLevel, style | kFrameStyles);
    }
    // Copied and cleared first, so the next entry into full screen records a fresh frame.
    const FrameBeforeFullScreen saved = *beforeFullScreen;
    beforeFullScreen.reset();
    // The placement maximises or minimises again; the style bits alone would only claim it.
    const bool refreshed =
        SetStyleAndRefreshFrame(topLevel, saved.style & ~(WS_MAXIMIZE | WS_MINIMIZE));
    // The placement call stands first in the condition so that it runs even when refreshing the
    // frame failed.
    return SetWindowPlacement(topLevel, &saved.placement) != FALSE && refreshed;
}

std::optional<bool> WindowManagerHalf::IsMaximized() const {
    HWND topLevel = TopLevelWindow();
    if (topLevel == nullptr) {
        return std::nullopt;
    }
    return IsZoomed(topLevel) != FALSE;
}

bool WindowManagerHalf::Unmaximize() {
    HWND topLevel = TopLevelWindow();
    if (topLevel == nullptr) {
        return false;
    }
    if (IsZoomed(topLevel)) {
        ShowWindow(topLevel, SW_RESTORE);
    }
    return true;
}

bool WindowManagerHalf::Maximize() {
    HWND topLevel = TopLevelWindow();
    if (topLevel == nullptr) {
        return false;
    }
    // ShowWindow returns whether the window was visible before, not whether it succeeded, so its
    // result is not used.
    ShowWindow(topLevel, SW_MAXIMIZE);
    return true;
}

std::optional<bool> WindowManagerHalf::IsMinimized() const {
    HWND topLevel = TopLevelWindow();
    if (topLevel == nullptr) {
        return std::nullopt;
    }
    return IsIconic(topLevel) != FALSE;
}

bool WindowManagerHalf::Restore() {
    HWND topLevel = TopLevelWindow();
    if (topLevel == nullptr) {
        return false;
    }
    ShowWindow(topLevel, SW_RESTORE);
    return true;
}

std::optional<LogicalSize> WindowManagerHalf::Size() const {
    HWND topLevel = TopLevelWindow();
    RECT rect{};
    if (topLevel == nullptr || !GetWindowRect(topLevel, &rect)) {
        return std::nullopt;
    }
    return ToLogicalSize(SIZE{rect.right - rect.left, rect.bottom - rect.top}, Scale(topLevel));
}

bool WindowManagerHalf::SetSize(LogicalSize size) {
    HWND topLevel = TopLevelWindow();
    if (topLevel == nullptr) {
        return false;
    }
    // SetWindowPos takes physical pixels: at a factor of 1.5, a width of 800 becomes 1200.
    const double factor = Scale(topLevel);
    return SetWindowPos(topLevel, nullptr, 0, 0, ToPhysicalLength(size.width, factor),
                        ToPhysicalLength(size.height, factor),
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

std::optional<LogicalPoint> WindowManagerHalf::Position() const {
    HWND topLevel = TopLevelWindow();
    RECT rect{};
    const std::vector<PhysicalDisplay> displays = PhysicalDisplays(dpi);
    if (topLevel == nullptr || !GetWindowRect(topLevel, &rect) || displays.empty()) {
        return std::nullopt;
    }
    const PhysicalRect window = ToPhysicalRect(rect);
    // Scaled by the display chosen for the whole window, not by the one under its corner, which
    // may lie on a neighbour or on no display.
    return toLogical(PhysicalPoint{rect.left, rect.top}, displayFor(displays, window));
}

// Carries the logical size over to the target display: 800 by 600 is 800 by 600 pixels at a factor
// of 1 and 1200 by 900 at 1.5. Size() has to be read before the move, while the window still has
// its old scale.
bool WindowManagerHalf::SetPosition(LogicalPoint topLeft) {
    const std::optional<LogicalSize> logicalSize = Size();
    const std::vector<PhysicalDisplay> displays = PhysicalDisplays(dpi);
    if (!logicalSize || displays.empty()) {
        return false;
    }
    // On the display that will hold it, at that display's scale: with displays of different
    // DPI the window changes its physical size as it moves.
    const PhysicalRect target = toPhysicalWindowRect(displays, {topLeft, *logicalSize});
    HWND topLevel = TopLevelWindow();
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
    // A second placement is made only when the rectangle differs. By then the window is already on
    // the target display, so the move no longer changes its DPI.
    if (GetWindowRect(topLevel, &placed) && ToPhysicalRect(placed) != target) {
        return place();
    }
    return true;
}

bool WindowManagerHalf::SetMinimumSize(LogicalSize size) {
    HWND topLevel = TopLevelWindow();
    RECT rect{};
    if (topLevel == nullptr || !GetWindowRect(topLevel, &rect)) {
        return false;
    }
    // Stored before the resize below, because the WM_GETMINMAXINFO it causes is answered from this
    // field. It stays logical, so each answer uses the DPI of that moment.
    minimumSize = size;
    const double factor = Scale(topLevel);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width >= ToPhysicalLength(size.width, factor) &&
        height >= ToPhysicalLength(size.height, factor)) {
        return true;
    }
    // Resizing to the current size is enough: the system asks WM_GETMINMAXINFO and grows it.
    return SetWindowPos(topLevel, nullptr, 0, 0, width, height,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

std::optional<std::string> WindowManagerHalf::Title() const {
    HWND topLevel = TopLevelWindow();
    if (topLevel == nullptr) {
        return std::nullopt;
    }
    // One extra character for the null that GetWindowTextW writes; the resize then cuts the text
    // to the count returned, which leaves the null out. An untitled window gives an empty string,
    // not nullopt.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(topLevel)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(topLevel, text.data(), static_cast<int>(text.size()))));
    return ToUtf8(text);
}

bool WindowManagerHalf::SetTitle(std::string_view title) {
    HWND topLevel = TopLevelWindow();
    return topLevel != nullptr && SetWindowTextW(topLevel, ToWide(title).c_str()) != FALSE;
}

bool WindowManagerHalf::Show() {
    HWND topLevel = TopLevelWindow();
    if (topLevel == nullptr) {
        return false;
    }
    ShowWindow(topLevel, SW_SHOW);
    SetForegroundWindow(topLevel);
    // Answers for visibility alone: Windows may refuse to change the foreground window, and that
    // does not make this false.
    return IsWindowVisible(topLevel) != FALSE;
}

bool WindowManagerHalf::Focus() {
    if (TopLevelWindow() == nullptr) {
        return false;
    }
    SetFocus(window);
    // SetFocus returns the window that had the focus before, so success is checked by asking who
    // has it now.
    return GetFocus() == window;
}

bool WindowManagerHalf::HandleTopLevelMessage(HWND target, UINT message, WPARAM, LPARAM lparam,
                                              LRESULT* result) {
    // Without a minimum set, or for another window, the message is left unanswered and *result
    // untouched.
    if (message != WM_GETMINMAXINFO || !minimumSize || target != TopLevelWindow()) {
        return false;
    }
    auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
    const double factor = Scale(target);
    // Only the minimum tracking size is replaced; the other limits stay as the system filled them
    // in. A minimum of 400 by 300 at a factor of 1.5 becomes 600 by 450 pixels.
    limits->ptMinTrackSize.x = ToPhysicalLength(minimumSize->width, factor);
    limits->ptMinTrackSize.y = ToPhysicalLength(minimumSize->height, factor);
    *result = 0;
    return true;
}

} // namespace mivo::win32

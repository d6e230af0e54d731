// The window manager over the host's top-level window. Sizes and positions are logical pixels
// of the outer window, converted with the window's DPI. Every operation answers false or
// nothing once the window is gone.
#pragma once

#include "logical_geometry.h"

#include <optional>
#include <string>
#include <string_view>

namespace mivo::win32 {

class WindowManagerHalf {
public:
    // `window` is the top-level window or a window inside it, such as the engine's view: the
    // operations act on its top-level window, and focus goes to `window` itself.
    explicit WindowManagerHalf(HWND window, DpiSource dpi = SystemDpiSource());

    HWND TopLevelWindow() const;

    std::optional<bool> IsFullScreen() const;
    bool SetFullScreen(bool fullScreen);
    std::optional<bool> IsMaximized() const;
    bool Unmaximize();
    bool Maximize();
    std::optional<bool> IsMinimized() const;
    bool Restore();

    std::optional<LogicalSize> Size() const;
    // Keeps the position.
    bool SetSize(LogicalSize size);
    std::optional<LogicalPoint> Position() const;
    // Keeps the size.
    bool SetPosition(LogicalPoint topLeft);
    // Enforced from now on through WM_GETMINMAXINFO; a smaller window grows to it at once.
    bool SetMinimumSize(LogicalSize size);

    std::optional<std::string> Title() const;
    bool SetTitle(std::string_view title);

    // What to keep at close (window_manager_state.cpp): the display holding most of the
    // window, its rectangle in the logical plane at that display's scale (when maximised,
    // minimised or full screen, the one it goes back to) and whether it is maximised. What
    // SetSize then SetPosition put back. Nothing once the window is gone.
    std::optional<WindowState> CurrentState() const;

    // Shows the window and makes it the foreground window.
    bool Show();
    bool Focus();

    // For the engine's top-level message delegate: true, with *result set, when it answered
    // the message.
    bool HandleTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                               LRESULT* result);

private:
    struct FrameBeforeFullScreen {
        LONG_PTR style;
        WINDOWPLACEMENT placement;
    };

    double Scale(HWND topLevel) const;

    HWND window;
    DpiSource dpi;
    std::optional<LogicalSize> minimumSize;
    std::optional<FrameBeforeFullScreen> beforeFullScreen;
};

} // namespace mivo::win32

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
    explicit WindowManagerHalf(HWND window, DpiSource dpi = systemDpiSource());

    HWND topLevelWindow() const;

    std::optional<bool> isFullScreen() const;
    bool setFullScreen(bool fullScreen);
    std::optional<bool> isMaximized() const;
    bool unmaximize();
    std::optional<bool> isMinimized() const;
    bool restore();

    std::optional<LogicalSize> size() const;
    // Keeps the position.
    bool setSize(LogicalSize size);
    std::optional<LogicalPoint> position() const;
    // Keeps the size.
    bool setPosition(LogicalPoint topLeft);
    // Enforced from now on through WM_GETMINMAXINFO; a smaller window grows to it at once.
    bool setMinimumSize(LogicalSize size);

    std::optional<std::string> title() const;
    bool setTitle(std::string_view title);

    // Shows the window and makes it the foreground window.
    bool show();
    bool focus();

    // For the engine's top-level message delegate: true, with *result set, when it answered
    // the message.
    bool handleTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                               LRESULT* result);

private:
    struct FrameBeforeFullScreen {
        LONG_PTR style;
        WINDOWPLACEMENT placement;
    };

    double scale(HWND topLevel) const;

    HWND window;
    DpiSource dpi;
    std::optional<LogicalSize> minimumSize;
    std::optional<FrameBeforeFullScreen> beforeFullScreen;
};

} // namespace mivo::win32

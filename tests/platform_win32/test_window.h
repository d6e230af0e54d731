// Plain top-level windows for the window manager's tests, with the half's message delegate
// hooked into their window procedure the way the engine hooks it into the host's.
#pragma once

#include "window_manager_half.h"

#include <windows.h>

namespace mivo::test {

class TestWindow {
public:
    // Shown normally at the given physical rectangle.
    TestWindow(const wchar_t* title, RECT rect);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return window; }
    void OfferMessagesTo(win32::WindowManagerHalf* half);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    HWND window = nullptr;
    win32::WindowManagerHalf* delegate = nullptr;
};

// Another top-level window takes the foreground, so that showing and focusing have work to do.
void MoveForegroundElsewhere(HWND elsewhere);

RECT MonitorWorkArea(HWND window);
RECT MonitorRect(HWND window);

} // namespace mivo::test

/*
 * Creates real top-level windows whose messages can be offered to a window manager half before the
 * default handling. The constructor stores the object in the window's user data, and Procedure
 * gets it back from there for each message. Sent and posted messages only settle while the queue
 * is pumped, so construction, destruction and foreground changes each end with PumpMessages.
 */
#include "test_window.h"

#include "host_test_support.h"

namespace mivo::test {
namespace {

constexpr wchar_t kClassName[] = L"MIVO_PLATFORM_TEST_WINDOW";

void RegisterTestWindowClass() {
    // The static's initialiser runs once per process, since registering the same class name again
    // would fail.
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kClassName;
        return RegisterClassW(&windowClass) != 0;
    }();
    (void)registered;
}

MONITORINFO MonitorInfoOf(HWND window) {
    MONITORINFO info{};
    // GetMonitorInfoW refuses a structure whose size isn't filled in.
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    return info;
}

} // namespace

TestWindow::TestWindow(const wchar_t* title, RECT rect) {
    RegisterTestWindowClass();
    window = CreateWindowExW(0, kClassName, title, WS_OVERLAPPEDWINDOW, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    // The pointer is stored before the procedure is swapped in. Messages sent during
    // CreateWindowExW still go to DefWindowProcW from the class.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Procedure));
    ShowWindow(window, SW_SHOWNORMAL);
    PumpMessages();
}

TestWindow::~TestWindow() {
    // A test may have closed the window already, through a message for example.
    if (IsWindow(window)) {
        DestroyWindow(window);
    }
    PumpMessages();
}

void TestWindow::OfferMessagesTo(win32::WindowManagerHalf* half) {
    delegate = half;
}

LRESULT CALLBACK TestWindow::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    LRESULT result = 0;
    // Without a delegate, or when it returns false, the message falls through to DefWindowProcW.
    // The result is used only when the delegate claims the message.
    if (self != nullptr && self->delegate != nullptr &&
        self->delegate->HandleTopLevelMessage(window, message, wparam, lparam, &result)) {
        return result;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void MoveForegroundElsewhere(HWND elsewhere) {
    ShowWindow(elsewhere, SW_SHOWNORMAL);
    SetForegroundWindow(elsewhere);
    SetFocus(elsewhere);
    PumpMessages();
}

RECT MonitorWorkArea(HWND window) {
    return MonitorInfoOf(window).rcWork;
}

RECT MonitorRect(HWND window) {
    return MonitorInfoOf(window).rcMonitor;
}

} // namespace mivo::test

#include "win32_window.h"

#include "engine_api.h"
#include "resources/resource_ids.h"
#include "run_record.h"
#include "title_bar_theme.h"

#include <cstdint>

namespace mivo::host {
namespace {

// Live Win32Window objects, windows or not: the class stays registered while any is left.
std::int32_t activeWindowCount = 0;

struct HostWindowClass {
    bool registered = false;
};

HostWindowClass& TheHostWindowClass() {
    static HostWindowClass record;
    return record;
}

void RegisterWindowClass() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = StaticWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP_ICON));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClassName;
    // A failure shows up as CreateWindowExW failing.
    RegisterClassW(&windowClass);
}

// Windows 10 1607 scales the non-client area of per-monitor windows only when asked during
// WM_NCCREATE; PerMonitorV2 does it anyway, and older systems lack the call.
void EnableNonClientScaling(HWND hwnd) {
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (user32 == nullptr) {
        return;
    }
    using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
    auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable != nullptr) {
        enable(hwnd);
    }
    FreeLibrary(user32);
}

int ScaleToDpi(int value, double scale) {
    return static_cast<int>(value * scale);
}

} // namespace

Win32Window::Win32Window() {
    ++activeWindowCount;
}

Win32Window::~Win32Window() {
    --activeWindowCount;
    Teardown();
}

bool Win32Window::Open(const std::wstring& title, const Point& origin, const Size& size) {
    Teardown();

    HostWindowClass& windowClass = TheHostWindowClass();
    if (!windowClass.registered) {
        RegisterWindowClass();
        windowClass.registered = true;
    }

    HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
    double scale = MivoEngineGetDpiForMonitor(monitor) / 96.0;

    HWND created = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                                   ScaleToDpi(origin.x, scale), ScaleToDpi(origin.y, scale),
                                   ScaleToDpi(size.width, scale), ScaleToDpi(size.height, scale),
                                   nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (created == nullptr) {
        return false;
    }
    ApplyTitleBarTheme(created);
    return AfterCreate();
}

void Win32Window::Teardown() {
    BeforeDestroy();
    if (windowHandle != nullptr) {
        DestroyWindow(windowHandle);
        windowHandle = nullptr;
    }
    if (activeWindowCount == 0) {
        // Fails while a window of the class still exists; the flag is cleared regardless.
        UnregisterClassW(kWindowClassName, nullptr);
        TheHostWindowClass().registered = false;
    }
}

bool Win32Window::ShowNormal() {
    return ShowWindow(windowHandle, SW_SHOWNORMAL) != 0;
}

bool Win32Window::BringForward() {
    if (windowHandle == nullptr) {
        return false;
    }
    if (hiddenOnPurpose) {
        hiddenOnPurpose = false;
        ShowWindow(windowHandle, SW_SHOW);
    }
    if (IsIconic(windowHandle)) {
        ShowWindow(windowHandle, SW_RESTORE);
    }
    // A window not shown yet shows itself (and comes forward) on the engine's first frame.
    if (IsWindowVisible(windowHandle)) {
        SetForegroundWindow(windowHandle);
    }
    return true;
}

void Win32Window::Hide() {
    hiddenOnPurpose = true;
    if (windowHandle != nullptr) {
        ShowWindow(windowHandle, SW_HIDE);
    }
}

void Win32Window::AttachContent(HWND content) {
    contentHandle = content;
    SetParent(content, windowHandle);
    RECT rect = ClientRect();
    MoveWindow(content, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    SetFocus(contentHandle);
}

void Win32Window::SetQuitWhenClosed(bool quit) {
    quitWhenClosed = quit;
}

RECT Win32Window::ClientRect() {
    RECT rect{};
    GetClientRect(windowHandle, &rect);
    return rect;
}

bool Win32Window::AfterCreate() {
    return true;
}

void Win32Window::BeforeDestroy() {
}

LRESULT Win32Window::HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    switch (message) {
    case WM_DESTROY:
        windowHandle = nullptr;
        Teardown();
        if (quitWhenClosed) {
            PostQuitMessage(0);
        }
        return 0;
    case WM_ENDSESSION:
        // Once this returns the system may end the process at any moment: the window closes
        // now, as the user would close it, and whatever it stops (the engine) stops before the
        // answer. A window that only hides itself on close goes all the same.
        if (wparam != FALSE) {
            SendMessageW(hwnd, WM_CLOSE, 0, 0);
            if (windowHandle != nullptr) {
                DestroyWindow(hwnd);
            }
            EndRunCleanly();
        }
        return 0;
    case WM_SIZE: {
        RECT rect = ClientRect();
        if (contentHandle != nullptr) {
            MoveWindow(contentHandle, rect.left, rect.top, rect.right - rect.left,
                       rect.bottom - rect.top, TRUE);
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (contentHandle != nullptr) {
            SetFocus(contentHandle);
        }
        return 0;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyTitleBarTheme(hwnd);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* window = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
        EnableNonClientScaling(hwnd);
        window->windowHandle = hwnd;
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    // The pointer is never cleared: the messages after WM_DESTROY still reach the object.
    auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (window != nullptr) {
        return window->HandleMessage(hwnd, message, wparam, lparam);
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

} // namespace mivo::host

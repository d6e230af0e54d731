#include "host_window.h"

#include "login_start.h"
#include "tray_menu.h"

#include <utility>

namespace mivo::host {
namespace {

// A click on the notification icon first makes the taskbar (or the overflow of hidden icons)
// the foreground window: a window that was in front until then still counts as in front.
bool IsNotificationArea(HWND window) {
    wchar_t className[64] = {};
    GetClassNameW(GetAncestor(window, GA_ROOT), className, 64);
    return lstrcmpW(className, L"Shell_TrayWnd") == 0 ||
           lstrcmpW(className, L"NotifyIconOverflowWindow") == 0;
}

} // namespace

HostWindow::HostWindow(const engine::EngineProject& project, Setup setup)
    : EngineWindow(project), setup(std::move(setup)) {
    if (!this->setup.applicationFolder.empty()) {
        // A damaged file or one of another version gives the defaults, as on Linux.
        settings = readTraySettings(this->setup.applicationFolder).settings;
    }
    if (settings.startAtLogin) {
        // Keeps the entry pointing at this executable, in case the program moved.
        UpdateLoginStart();
    }
}

HostWindow::~HostWindow() {
    icon.Remove();
}

bool HostWindow::AfterCreate() {
    if (!EngineWindow::AfterCreate()) {
        return false;
    }
    iconShown = icon.Add(WindowHandle());
    // Before the engine's first frame, which arrives through the message loop.
    if (setup.startHidden && settings.keepRunning && iconShown) {
        Hide();
    }
    return true;
}

void HostWindow::BeforeDestroy() {
    icon.Remove();
    EngineWindow::BeforeDestroy();
}

LRESULT HostWindow::HandleMessage(HWND hwnd, UINT message, WPARAM wparam,
                                  LPARAM lparam) noexcept {
    if (message == NotificationIcon::TaskbarCreatedMessage() && message != 0) {
        iconShown = icon.Add(hwnd);
        return 0;
    }
    switch (message) {
    case NotificationIcon::kCallbackMessage:
        OnIconClicked(hwnd, wparam, lparam);
        return 0;
    case WM_COMMAND:
        if (HIWORD(wparam) == 0 && LOWORD(wparam) >= kTrayShow && LOWORD(wparam) <= kTrayQuit) {
            RunCommand(hwnd, LOWORD(wparam));
            return 0;
        }
        break;
    case WM_CLOSE:
        // The engine is not told: for it nothing closes.
        if (settings.keepRunning && iconShown && !quitting) {
            Hide();
            return 0;
        }
        break;
    case WM_ENDSESSION:
        if (wparam != FALSE) {
            quitting = true;
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(wparam) == WA_INACTIVE) {
            lostForegroundTo = reinterpret_cast<HWND>(lparam);
        }
        break;
    default:
        break;
    }
    return EngineWindow::HandleMessage(hwnd, message, wparam, lparam);
}

void HostWindow::OnIconClicked(HWND hwnd, WPARAM wparam, LPARAM lparam) {
    switch (NotificationIcon::ClickOf(lparam)) {
    case NotificationIcon::Click::Select:
        if (InFront(hwnd)) {
            Hide();
        } else {
            BringForward();
        }
        break;
    case NotificationIcon::Click::ContextMenu:
        ShowTrayMenu(hwnd, NotificationIcon::ClickPoint(wparam), settings);
        break;
    case NotificationIcon::Click::None:
        break;
    }
}

bool HostWindow::InFront(HWND hwnd) const {
    if (!IsWindowVisible(hwnd) || IsIconic(hwnd)) {
        return false;
    }
    HWND foreground = GetForegroundWindow();
    return foreground == hwnd || (foreground != nullptr && foreground == lostForegroundTo &&
                                  IsNotificationArea(foreground));
}

void HostWindow::RunCommand(HWND hwnd, UINT command) {
    switch (command) {
    case kTrayShow:
        BringForward();
        break;
    case kTrayKeepRunning:
        settings.keepRunning = !settings.keepRunning;
        SaveSettings();
        if (settings.startAtLogin) {
            UpdateLoginStart();
        }
        break;
    case kTrayStartAtLogin:
        // The setting follows what the Run key holds afterwards.
        if (settings.startAtLogin) {
            settings.startAtLogin = !win32::RemoveLoginStart();
        } else {
            settings.startAtLogin = !setup.executable.empty() &&
                                    win32::SetLoginStart(setup.executable, settings.keepRunning);
        }
        SaveSettings();
        break;
    case kTrayQuit:
        Quit(hwnd);
        break;
    default:
        break;
    }
}

void HostWindow::SaveSettings() {
    if (!setup.applicationFolder.empty()) {
        writeTraySettings(setup.applicationFolder, settings);
    }
}

void HostWindow::UpdateLoginStart() {
    if (!setup.executable.empty()) {
        win32::SetLoginStart(setup.executable, settings.keepRunning);
    }
}

void HostWindow::Quit(HWND hwnd) {
    quitting = true;
    // As the user's close, the engine seeing it first; then gone even if the engine kept it.
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    if (WindowHandle() != nullptr) {
        DestroyWindow(hwnd);
    }
}

} // namespace mivo::host

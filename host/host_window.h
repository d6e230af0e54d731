#pragma once

#include "tray_settings.h"
#include "engine_window.h"
#include "notification_icon.h"

#include <string>

namespace mivo::host {

// The program's window with its notification icon: the icon's clicks and menu, and with "Keep
// running" on, a close by the user that only hides the window while the engine runs on.
class HostWindow : public EngineWindow {
public:
    struct Setup {
        // Where the settings file is kept; empty: the defaults, never written.
        std::wstring applicationFolder;
        // What the Run key starts at login; empty: the entry is left alone.
        std::wstring executable;
        // A start at login with "Keep running" on: no window until it is asked for.
        bool startHidden = false;
    };

    HostWindow(const engine::EngineProject& project, Setup setup);
    ~HostWindow() override;

protected:
    LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool AfterCreate() override;
    void BeforeDestroy() override;

private:
    void OnIconClicked(HWND hwnd, WPARAM wparam, LPARAM lparam);
    void RunCommand(HWND hwnd, UINT command);
    bool InFront(HWND hwnd) const;
    void SaveSettings();
    void UpdateLoginStart();
    void Quit(HWND hwnd);

    Setup setup;
    TraySettings settings;
    NotificationIcon icon;
    // Without an icon there is no way back to a hidden window: the window never hides then.
    bool iconShown = false;
    // Quit or the end of the session: the close ends the program whatever the settings.
    bool quitting = false;
    // The window that took the foreground from this one last.
    HWND lostForegroundTo = nullptr;
};

} // namespace mivo::host

// The program's icon in the notification area (Shell_NotifyIconW, version 4), whose clicks
// come to its owner window as kCallbackMessage.
#pragma once

#include <windows.h>

namespace mivo::host {

inline constexpr wchar_t kNotificationIconTip[] = L"Mivo CRM";

class NotificationIcon {
public:
    // WM_APP + 1, which the host's window uses for nothing else.
    static constexpr UINT kCallbackMessage = WM_APP + 1;
    // One icon per owner window.
    static constexpr UINT kIconId = 1;

    enum class Click {
        None,
        Select,      // a left click, or Enter on the icon
        ContextMenu, // a right click, or the menu key on the icon
    };

    NotificationIcon() = default;
    ~NotificationIcon();
    NotificationIcon(const NotificationIcon&) = delete;
    NotificationIcon& operator=(const NotificationIcon&) = delete;

    // Adds the icon for owner, or again after "TaskbarCreated": Explorer restarted (and forgot
    // every icon), or the scale or theme changed (and the icon is still there, to be redrawn at
    // the new size). False when the shell refused it.
    bool Add(HWND owner);
    void Remove();

    // What a kCallbackMessage means under version 4.
    static Click ClickOf(LPARAM lparam);
    // Where the click was, in screen coordinates (version 4 carries it in wparam).
    static POINT ClickPoint(WPARAM wparam);
    // Explorer's broadcast after it (re)starts, to every top-level window.
    static UINT TaskbarCreatedMessage();

private:
    HWND owner = nullptr;
    HICON icon = nullptr;
};

} // namespace mivo::host

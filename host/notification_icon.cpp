#include "notification_icon.h"

#include "resources/resource_ids.h"

#include <shellapi.h>
#include <windowsx.h>

#include <cwchar>

namespace mivo::host {
namespace {

NOTIFYICONDATAW IconData(HWND owner) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = owner;
    data.uID = NotificationIcon::kIconId;
    return data;
}

} // namespace

NotificationIcon::~NotificationIcon() {
    Remove();
}

bool NotificationIcon::Add(HWND window) {
    owner = window;
    // The small size the notification area draws now, from the program's own icon.
    HICON previous = icon;
    icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP_ICON),
                                         IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                         GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    NOTIFYICONDATAW data = IconData(owner);
    // Version 4 shows the tip only when NIF_SHOWTIP asks for it.
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    data.uCallbackMessage = kCallbackMessage;
    data.hIcon = icon;
    wcsncpy(data.szTip, kNotificationIconTip, ARRAYSIZE(data.szTip) - 1);
    const bool shown =
        Shell_NotifyIconW(NIM_ADD, &data) || Shell_NotifyIconW(NIM_MODIFY, &data);
    if (previous != nullptr) {
        DestroyIcon(previous);
    }
    if (!shown) {
        return false;
    }
    data.uVersion = NOTIFYICON_VERSION_4;
    return Shell_NotifyIconW(NIM_SETVERSION, &data) != FALSE;
}

void NotificationIcon::Remove() {
    if (owner != nullptr) {
        NOTIFYICONDATAW data = IconData(owner);
        Shell_NotifyIconW(NIM_DELETE, &data);
        owner = nullptr;
    }
    if (icon != nullptr) {
        DestroyIcon(icon);
        icon = nullptr;
    }
}

NotificationIcon::Click NotificationIcon::ClickOf(LPARAM lparam) {
    // A left click arrives as WM_LBUTTONDOWN, WM_LBUTTONUP and then NIN_SELECT: only the last
    // counts, or one click would show the window and hide it again.
    switch (LOWORD(lparam)) {
    case NIN_SELECT:
    case NIN_KEYSELECT:
        return Click::Select;
    case WM_CONTEXTMENU:
        return Click::ContextMenu;
    default:
        return Click::None;
    }
}

POINT NotificationIcon::ClickPoint(WPARAM wparam) {
    return POINT{GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)};
}

UINT NotificationIcon::TaskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

} // namespace mivo::host

#include "tray_menu.h"

namespace mivo::host {
namespace {

UINT CheckedIf(bool on) {
    return on ? MF_CHECKED : MF_UNCHECKED;
}

} // namespace

HMENU CreateTrayMenu(const TraySettings& settings) {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) {
        return nullptr;
    }
    AppendMenuW(menu, MF_STRING, kTrayShow, kTrayShowText);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | CheckedIf(settings.keepRunning), kTrayKeepRunning,
                kTrayKeepRunningText);
    AppendMenuW(menu, MF_STRING | CheckedIf(settings.startAtLogin), kTrayStartAtLogin,
                kTrayStartAtLoginText);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kTrayQuit, kTrayQuitText);
    SetMenuDefaultItem(menu, kTrayShow, FALSE);
    return menu;
}

void ShowTrayMenu(HWND owner, POINT point, const TraySettings& settings) {
    HMENU menu = CreateTrayMenu(settings);
    if (menu == nullptr) {
        return;
    }
    // Without the owner in the foreground the menu stays open when the user clicks elsewhere;
    // the message posted after it makes the next click work (Windows' documented workaround).
    SetForegroundWindow(owner);
    const UINT alignment = GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? TPM_RIGHTALIGN
                                                                      : TPM_LEFTALIGN;
    TrackPopupMenuEx(menu, alignment | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, point.x, point.y, owner,
                     nullptr);
    PostMessageW(owner, WM_NULL, 0, 0);
    DestroyMenu(menu);
}

} // namespace mivo::host

// The notification icon's menu: its four entries, the same texts as on Linux.
#pragma once

#include "tray_settings.h"

#include <windows.h>

namespace mivo::host {

// Command identifiers of the entries, posted to the owner window as WM_COMMAND.
enum TrayCommand : UINT {
    kTrayShow = 1001,
    kTrayKeepRunning = 1002,
    kTrayStartAtLogin = 1003,
    kTrayQuit = 1004,
};

inline constexpr wchar_t kTrayShowText[] = L"Show Mivo CRM";
inline constexpr wchar_t kTrayKeepRunningText[] = L"Keep running when the window is closed";
inline constexpr wchar_t kTrayStartAtLoginText[] = L"Start when I log in";
inline constexpr wchar_t kTrayQuitText[] = L"Quit";

// The popup menu with the checks the settings give; the caller destroys it.
HMENU CreateTrayMenu(const TraySettings& settings);

// Opens the menu at point; the chosen entry arrives later as WM_COMMAND to owner.
void ShowTrayMenu(HWND owner, POINT point, const TraySettings& settings);

} // namespace mivo::host

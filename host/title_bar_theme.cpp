#include "title_bar_theme.h"

#include <dwmapi.h>

namespace mivo::host {
namespace {

// Older SDK headers lack the name; the attribute exists from Windows 10 20H1 on.
constexpr DWORD kUseImmersiveDarkMode = 20;

constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

} // namespace

void ApplyTitleBarTheme(HWND hwnd) {
    DWORD lightTheme = 0;
    DWORD size = sizeof(lightTheme);
    if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD,
                     nullptr, &lightTheme, &size) != ERROR_SUCCESS) {
        return;
    }
    BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(hwnd, kUseImmersiveDarkMode, &dark, sizeof(dark));
}

} // namespace mivo::host

// Records the host executable's notification icon and menu calls in the report: Wine offers no
// way to list another process's notification icons or read its menus.
#include "standin_state.h"

#include "import_hook.h"

#include <shellapi.h>

#include <string>

namespace mivo::engine::standin {
namespace {

std::string Utf8(const wchar_t* text) {
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) {
        return {};
    }
    std::string bytes(length - 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

test::ImportHook* notifyHook = nullptr;

// The call goes through to the shell; the line says what it was asked and how it answered.
BOOL WINAPI RecordNotifyIcon(DWORD action, PNOTIFYICONDATAW data) {
    const BOOL answer =
        notifyHook->Original<BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAW)>()(action, data);
    std::string line;
    switch (action) {
    case NIM_ADD:
        line = "add tip=" + Utf8(data->szTip) + (data->hIcon != nullptr ? " icon" : "") +
               ((data->uFlags & NIF_SHOWTIP) != 0 ? " showtip" : "") +
               " message=" + std::to_string(data->uCallbackMessage);
        break;
    case NIM_SETVERSION:
        line = "version " + std::to_string(data->uVersion);
        break;
    case NIM_DELETE:
        line = "delete";
        break;
    default:
        line = "other " + std::to_string(action);
        break;
    }
    AppendReportLine("tray", line + (answer ? " ok" : " failed"));
    return answer;
}

// The menu is read and not shown: a test picks an entry by sending its WM_COMMAND.
BOOL WINAPI RecordTrackPopupMenuEx(HMENU menu, UINT, int, int, HWND owner, LPTPMPARAMS) {
    AppendReportLine("menu_foreground", GetForegroundWindow() == owner ? "yes" : "no");
    std::string entries;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const UINT state = GetMenuState(menu, i, MF_BYPOSITION);
        if ((state & MF_SEPARATOR) != 0) {
            continue;
        }
        wchar_t text[128] = {};
        GetMenuStringW(menu, i, text, 128, MF_BYPOSITION);
        if (!entries.empty()) {
            entries += ";";
        }
        entries += ((state & MF_CHECKED) != 0 ? "[x] " : "[ ] ") + Utf8(text);
    }
    AppendReportLine("menu", entries);
    return FALSE;
}

} // namespace

void ReportTrayCalls() {
    // Kept for the process's lifetime: the host may call these until it ends.
    static test::ImportHook notify("shell32.dll", "Shell_NotifyIconW",
                                   reinterpret_cast<void*>(RecordNotifyIcon));
    static test::ImportHook menu("user32.dll", "TrackPopupMenuEx",
                                 reinterpret_cast<void*>(RecordTrackPopupMenuEx));
    notifyHook = &notify;
}

} // namespace mivo::engine::standin

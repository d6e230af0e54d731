/*
 * Asks Windows for the running program's path and cuts a path down to its bare name; the cutting
 * works on the text alone.
 */
#include "executable_path.h"

#include <windows.h>

namespace mivo::win32 {

std::optional<std::wstring> RunningExecutablePath() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A full buffer means the path was cut.
    if (length == 0 || length >= MAX_PATH) {
        return std::nullopt;
    }
    return std::wstring(path, length);
}

std::wstring ExecutableStem(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind(L'.');
    // A leading dot starts no extension: .tool stays .tool, while a.b.exe becomes a.b.
    if (dot != std::wstring::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

} // namespace mivo::win32

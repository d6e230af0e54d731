/*
 * Builds the command line for starting at logon, and writes, deletes or reads it as one registry
 * value of the current user. No state is kept between calls, so the registry is the only record of
 * the choice.
 */
#include "login_start.h"

#include "start_in_tray.h"
#include "wide_text.h"

#include <windows.h>

namespace mivo::win32 {

std::wstring LoginStartCommand(const std::wstring& executable, bool startInTray) {
    std::wstring command = L"\"" + executable + L"\"";
    if (startInTray) {
        command += L" ";
        command += ToWide(kStartInTrayArgument);
    }
    return command;
}

bool SetLoginStart(const std::wstring& executable, bool startInTray) {
    const std::wstring command = LoginStartCommand(executable, startInTray);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // The size is in bytes and counts the closing null: a command of 10 characters gives (10 + 1)
    // * 2 = 22.
    const LSTATUS status =
        RegSetValueExW(key, kLoginStartValueName, 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool RemoveLoginStart() {
    HKEY key = nullptr;
    const LSTATUS opened =
        RegOpenKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, KEY_SET_VALUE, &key);
    // Without the key there can be no value either, so the removal has nothing left to do.
    if (opened == ERROR_FILE_NOT_FOUND) {
        return true;
    }
    if (opened != ERROR_SUCCESS) {
        return false;
    }
    const LSTATUS status = RegDeleteValueW(key, kLoginStartValueName);
    RegCloseKey(key);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

std::optional<std::wstring> LoginStartEntry() {
    DWORD bytes = 0;
    constexpr DWORD kStringOnly = RRF_RT_REG_SZ | RRF_NOEXPAND;
    // A value of another type reads as not there; without RRF_NOEXPAND a REG_EXPAND_SZ would
    // pass as REG_SZ, expanded.
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKeyPath, kLoginStartValueName, kStringOnly, nullptr,
                     nullptr, &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The first query gave the size in bytes with room for the closing null: 22 bytes make 11
    // characters.
    std::wstring data(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKeyPath, kLoginStartValueName, kStringOnly, nullptr,
                     data.data(), &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The second query sets bytes to what it copied. The loop then drops closing nulls, which
    // would otherwise make the string differ from an equal LoginStartCommand result.
    data.resize(bytes / sizeof(wchar_t));
    while (!data.empty() && data.back() == L'\0') {
        data.pop_back();
    }
    return data;
}

} // namespace mivo::win32

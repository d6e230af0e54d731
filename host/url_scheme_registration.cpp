/*
 * Keeps the registry values through which Windows opens the program's links. RegisterUrlScheme
 * goes through them in order, writes those that are missing or differ, and notifies the shell only
 * after a write. A failure ends the pass and leaves the earlier values in place; the next call
 * skips those and tries the rest again.
 */
#include "url_scheme_registration.h"

#include <windows.h>

#include <shlobj.h>

#include <vector>

namespace mivo::host {
namespace {

struct SchemeValue {
    std::wstring key;    // under HKEY_CURRENT_USER
    const wchar_t* name; // null: the key's default value
    std::wstring data;
};

// For C:\My Apps\a.exe the command becomes "C:\My Apps\a.exe" -- "%1". The quotes keep a path with
// spaces in one piece, and the shell puts the link in place of %1.
std::vector<SchemeValue> SchemeValues(const std::wstring& executablePath) {
    const std::wstring key = kUrlSchemeKey;
    return {
        {key, nullptr, L"URL:Mivo CRM"},
        {key, L"URL Protocol", L""},
        {key + L"\\DefaultIcon", nullptr, executablePath + L",0"},
        {key + L"\\shell\\open\\command", nullptr, L"\"" + executablePath + L"\" -- \"%1\""},
    };
}

bool HasValue(const SchemeValue& value) {
    DWORD size = 0;
    // REG_SZ only: the same text as REG_EXPAND_SZ would be expanded by the shell, and without
    // RRF_NOEXPAND RegGetValueW would hand it over expanded as REG_SZ.
    constexpr DWORD kFlags = RRF_RT_REG_SZ | RRF_NOEXPAND;
    // Asks for the size in bytes only. A missing value and one of another type both fail here,
    // count as not there and are written anew.
    if (RegGetValueW(HKEY_CURRENT_USER, value.key.c_str(), value.name, kFlags, nullptr, nullptr,
                     &size) != ERROR_SUCCESS) {
        return false;
    }
    std::wstring current(size / sizeof(wchar_t), L'\0');
    // A value that has grown since the first call no longer fits and fails, which only leads to
    // its being written again.
    if (RegGetValueW(HKEY_CURRENT_USER, value.key.c_str(), value.name, kFlags, nullptr,
                     current.data(), &size) != ERROR_SUCCESS) {
        return false;
    }
    current.resize(size / sizeof(wchar_t));
    // The size counts the terminating null, which std::wstring would compare as part of the text.
    while (!current.empty() && current.back() == L'\0') {
        current.pop_back();
    }
    return current == value.data;
}

bool WriteValue(const SchemeValue& value) {
    HKEY key = nullptr;
    // Opens the key or creates it along with any missing parents, so shell\open\command needs no
    // separate steps.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, value.key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // REG_SZ data is counted in bytes and includes the terminating null: two characters give (2 +
    // 1) * 2 = 6.
    const auto bytes = static_cast<DWORD>((value.data.size() + 1) * sizeof(wchar_t));
    LSTATUS status = RegSetValueExW(key, value.name, 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(value.data.c_str()), bytes);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

} // namespace

SchemeRegistration RegisterUrlScheme(const std::wstring& executablePath) {
    bool wrote = false;
    for (const SchemeValue& value : SchemeValues(executablePath)) {
        if (HasValue(value)) {
            continue;
        }
        if (!WriteValue(value)) {
            return SchemeRegistration::Failed;
        }
        wrote = true;
    }
    if (!wrote) {
        return SchemeRegistration::AlreadyRegistered;
    }
    // Lets the shell and open Explorer windows see the new handler without a new session.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return SchemeRegistration::Written;
}

} // namespace mivo::host

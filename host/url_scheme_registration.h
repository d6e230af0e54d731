// The mivo-crm: scheme, registered for the current user so that a link starts this program
// (or hands it to the running one).
#pragma once

#include <string>

namespace mivo::host {

inline constexpr wchar_t kUrlScheme[] = L"mivo-crm";
// Under HKEY_CURRENT_USER: a per-user registration needs no administrator and never touches
// HKLM, which HKEY_CLASSES_ROOT may write to.
inline constexpr wchar_t kUrlSchemeKey[] = L"Software\\Classes\\mivo-crm";

enum class SchemeRegistration {
    AlreadyRegistered, // every value was right; nothing was written
    Written,
    Failed,
};

// Writes the values that are missing or point elsewhere, and leaves the right ones alone.
SchemeRegistration RegisterUrlScheme(const std::wstring& executablePath);

} // namespace mivo::host

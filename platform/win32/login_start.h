// "Start when I log in" on Windows: a value in the current user's Run key, which Explorer runs
// at each logon. Nothing is written under HKLM.
#pragma once

#include <optional>
#include <string>

namespace mivo::win32 {

inline constexpr wchar_t kRunKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kLoginStartValueName[] = L"Mivo CRM Desktop";
// The one argument of a start at login with "Keep running" on: the program starts with its
// window hidden (in the tray). It is no link, so the start's link rule passes over it.
inline constexpr wchar_t kHiddenStartArgument[] = L"--hidden";

// The value's data: the executable's path in quotes (it may hold spaces), then the hidden-start
// argument when asked.
std::wstring LoginStartCommand(const std::wstring& executable, bool hidden);

// Writes (or rewrites) the value as REG_SZ. False when it could not be written.
bool SetLoginStart(const std::wstring& executable, bool hidden);
// True when the value is gone afterwards, also when it was never there.
bool RemoveLoginStart();
// The value's data as a string; nothing when it is not there or not a string.
std::optional<std::wstring> LoginStartEntry();

} // namespace mivo::win32

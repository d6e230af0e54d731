// "Start when I log in" on Windows: a value in the current user's Run key, which Explorer runs
// at each logon. Nothing is written under HKLM.
#pragma once

#include <optional>
#include <string>

namespace mivo::win32 {

inline constexpr wchar_t kRunKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kLoginStartValueName[] = L"Mivo CRM Desktop";

// The value's data: the executable's path in quotes (it may hold spaces), then
// kStartInTrayArgument (start_in_tray.h, the same switch as on Linux) when `startInTray`.
std::wstring LoginStartCommand(const std::wstring& executable, bool startInTray);

// Writes (or rewrites) the value as REG_SZ. False when it could not be written.
bool SetLoginStart(const std::wstring& executable, bool startInTray);
// True when the value is gone afterwards, also when it was never there.
bool RemoveLoginStart();
// The value's data as a string; nothing when it is not there or not a string.
std::optional<std::wstring> LoginStartEntry();

} // namespace mivo::win32

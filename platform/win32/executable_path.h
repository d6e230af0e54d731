#pragma once

#include <optional>
#include <string>

namespace mivo::win32 {

// The running executable's full path; nothing when it does not fit in MAX_PATH characters.
std::optional<std::wstring> RunningExecutablePath();

// The file name without its last extension: C:\apps\my.tool.exe gives my.tool.
std::wstring ExecutableStem(const std::wstring& path);

} // namespace mivo::win32

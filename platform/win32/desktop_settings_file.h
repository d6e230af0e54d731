// The desktop settings' file in the program's folder on Windows; its text is
// desktop_settings.h's, shared with Linux.
#pragma once

#include "desktop_settings.h"

#include <string>

namespace mivo::win32 {

// The defaults when there is no file, or one that cannot be read or is damaged.
DesktopSettings ReadDesktopSettings(const std::wstring& applicationFolder);

// Replaces the file whole (private_file.h). False when it could not be written.
bool WriteDesktopSettings(const std::wstring& applicationFolder, const DesktopSettings& settings);

} // namespace mivo::win32

// The autostart entry on disk: the only file the program writes outside its own folder, and
// only when the user asks for it.
#pragma once

#include "tray_settings.h"

#include <filesystem>

namespace mivo {

// Puts the entry at `entry` in step with `settings`: written whole (a temporary file renamed
// over it) when the program starts at login, starting it hidden in the tray when it keeps
// running; removed when it does not start at login. False when that could not be done.
bool syncAutostartEntry(const std::filesystem::path& entry, const std::filesystem::path& program,
                        const TraySettings& settings);

} // namespace mivo

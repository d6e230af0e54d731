/*
 * Writes or removes the autostart entry, depending on whether the program should start at login.
 */
#include "autostart_file.h"

#include "autostart_entry.h"
#include "private_file.h"

namespace mivo {

bool syncAutostartEntry(const std::filesystem::path& entry, const std::filesystem::path& program,
                        const TraySettings& settings) {
    if (!settings.startAtLogin) {
        std::error_code error;
        std::filesystem::remove(entry, error);
        // Removing an entry that does not exist sets no error and so counts as success.
        return !error;
    }
    const std::optional<std::string> text = autostartEntryText(program, settings.keepRunning);
    return text && replaceFileWhole(entry, *text);
}

} // namespace mivo

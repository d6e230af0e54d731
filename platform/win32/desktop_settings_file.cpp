/*
 * Ties the shared settings text to a size-limited read and a private write of one file; both go
 * through SettingsPath, so they cannot drift onto different files.
 */
#include "desktop_settings_file.h"

#include "private_file.h"

#include <filesystem>

namespace mivo::win32 {
namespace {

std::filesystem::path SettingsPath(const std::wstring& applicationFolder) {
    return std::filesystem::path(applicationFolder) / kDesktopSettingsFileName;
}

} // namespace

DesktopSettings ReadDesktopSettings(const std::wstring& applicationFolder) {
    const std::optional<std::string> text =
        readSmallFile(SettingsPath(applicationFolder), kMaxDesktopSettingsBytes);
    // The caller cannot tell these defaults from settings that were read.
    return text ? parseDesktopSettings(*text) : DesktopSettings{};
}

bool WriteDesktopSettings(const std::wstring& applicationFolder, const DesktopSettings& settings) {
    return writePrivateFile(SettingsPath(applicationFolder), desktopSettingsText(settings));
}

} // namespace mivo::win32

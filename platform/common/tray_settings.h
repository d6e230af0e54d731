// What the user chose in the tray's menu, kept in the program's own folder: a small JSON object
// with a version, so that a file of another version reads as unknown. Qt-free.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mivo {

inline constexpr char kTraySettingsFileName[] = "tray-settings.json";

struct TraySettings {
    // Closing the window hides it; the program runs on in the tray.
    bool keepRunning = false;
    // The session's autostart starts the program.
    bool startAtLogin = false;

    friend bool operator==(const TraySettings&, const TraySettings&) = default;
};

std::string traySettingsText(const TraySettings& settings);

// Nothing for text that is not this form: broken JSON, another version, a missing or wrongly
// typed member.
std::optional<TraySettings> parseTraySettings(std::string_view text);

struct StoredTraySettings {
    TraySettings settings;
    // A file was there but could not be used: the defaults apply, and it is worth a record.
    bool unreadable = false;
};

StoredTraySettings readTraySettings(const std::filesystem::path& folder);

// Replaces the file whole, for the user alone. False when it could not be written.
bool writeTraySettings(const std::filesystem::path& folder, const TraySettings& settings);

} // namespace mivo

// What the user chose in the tray's menu, kept in the program's own folder: a small JSON object
// with a version, so that a file of another version reads as unknown. The same file and rules on
// Linux and Windows: Qt-free, exception-free and free of any JSON library, so that the
// -fno-exceptions Windows build compiles this very source.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mivo {

inline constexpr char kTraySettingsFileName[] = "tray-settings.json";
// The settings take about sixty bytes; anything far larger is not them.
inline constexpr std::size_t kMaxTraySettingsBytes = 4096;

struct TraySettings {
    // Closing the window hides it; the program runs on in the tray.
    bool keepRunning = false;
    // The session's autostart (Linux) or the Run key (Windows) starts the program.
    bool startAtLogin = false;

    friend bool operator==(const TraySettings&, const TraySettings&) = default;
};

// {"version":1,"keep_running":false,"start_at_login":false}
std::string traySettingsText(const TraySettings& settings);

// Nothing for text that is not this form: broken JSON, no version or another one, a missing or
// wrongly typed member. Members of other names are passed over; of two with one name, the last
// counts.
std::optional<TraySettings> parseTraySettings(std::string_view text);

struct StoredTraySettings {
    TraySettings settings;
    // A file was there but could not be used: the defaults apply, and it is worth a record.
    bool unreadable = false;
};

StoredTraySettings readTraySettings(const std::filesystem::path& folder);

// Replaces the file whole, for the user alone (writePrivateFile). False when it could not be
// written.
bool writeTraySettings(const std::filesystem::path& folder, const TraySettings& settings);

} // namespace mivo

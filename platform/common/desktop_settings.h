// The desktop settings that the tray's menu changes: their file's name and its text, the same
// on Linux and Windows. Qt-free and free of any JSON library, so that the cross build of the
// Windows host compiles it too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mivo {

inline constexpr char kDesktopSettingsFileName[] = "desktop-settings.json";
// Far more than the two members need; a larger file is not ours.
inline constexpr std::size_t kMaxDesktopSettingsBytes = 4096;

struct DesktopSettings {
    // Closing the window hides it and the program goes on in the tray.
    bool keepRunning = false;
    // The program starts with the user's session.
    bool startAtLogin = false;

    bool operator==(const DesktopSettings&) const = default;
};

// {"keep_running":false,"start_at_login":false} and a line end.
std::string desktopSettingsText(const DesktopSettings& settings);

// Text that is not one JSON object gives the defaults; a member that is missing or not a
// boolean keeps its default, and members of other names are passed over.
DesktopSettings parseDesktopSettings(std::string_view text);

} // namespace mivo

// The freedesktop autostart entry that starts the program with the user's session: its place
// and its text. Qt-free.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mivo {

// One argument of an Exec key, quoted as the Desktop Entry specification asks, then escaped as
// a string value ("\\" for a backslash), with "%" doubled so that no field code is read in it.
// Nothing for a text with control characters, which an Exec line cannot carry.
std::optional<std::string> desktopEntryArgument(std::string_view argument);

// The whole entry for `program`, with the start-in-tray argument when `startInTray`. Nothing
// when the program's path cannot be written in an Exec line.
std::optional<std::string> autostartEntryText(const std::filesystem::path& program,
                                              bool startInTray);

// $XDG_CONFIG_HOME/autostart/<desktopId>.desktop, with ~/.config where XDG_CONFIG_HOME is
// unset, empty or not absolute (as the Base Directory specification says); nothing without
// either.
std::optional<std::filesystem::path> autostartEntryPath(const char* xdgConfigHome,
                                                        const char* home,
                                                        std::string_view desktopId);

} // namespace mivo

/*
 * Builds the text and the location of an autostart entry as pure string and path work, leaving the
 * disk alone. The entry text depends on desktopEntryArgument, and a program path it refuses means
 * no entry at all. The location is worked out separately, from the environment values the caller
 * passes in.
 */
#include "autostart_entry.h"

#include "start_in_tray.h"

namespace mivo {
namespace {

// The characters for which a desktop entry's Exec argument must be quoted.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

} // namespace

std::optional<std::string> desktopEntryArgument(std::string_view argument) {
    // Without the quotes an empty argument would vanish from the command line.
    if (argument.empty()) {
        return std::string("\"\"");
    }
    bool quoted = false;
    for (const char c : argument) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and be refused as
        // control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            return std::nullopt;
        }
        quoted = quoted || kReserved.find(c) != std::string_view::npos;
    }
    std::string exec;
    for (const char c : argument) {
        // Inside double quotes only these four need a backslash; the other reserved characters are
        // covered by the quotes themselves.
        if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            exec += '\\';
        }
        exec += c;
    }
    if (quoted) {
        exec = '"' + exec + '"';
    }
    // The string escape of the file's values comes on top of the Exec quoting.
    std::string value;
    // Must run after the quoting, so that its backslashes are doubled too: a$b becomes "a\$b"
    // above and "a\\$b" here.
    for (const char c : exec) {
        if (c == '\\') {
            value += "\\\\";
        } else if (c == '%') {
            value += "%%";
        } else {
            value += c;
        }
    }
    return value;
}

std::optional<std::string> autostartEntryText(const std::filesystem::path& program,
                                              bool startInTray) {
    std::optional<std::string> exec = desktopEntryArgument(program.string());
    if (!exec) {
        return std::nullopt;
    }
    // Appended after the escaping, so kStartInTrayArgument goes in as it stands and must need no
    // quoting.
    if (startInTray) {
        *exec += ' ';
        *exec += kStartInTrayArgument;
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Mivo CRM\n"
           "Comment=Starts Mivo CRM with the session\n"
           "Exec=" +
           *exec +
           "\n"
           "Icon=mivo-crm-desktop\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::optional<std::filesystem::path> autostartEntryPath(const char* xdgConfigHome,
                                                        const char* home,
                                                        std::string_view desktopId) {
    std::filesystem::path config;
    // An empty path is not absolute, so a variable set to nothing also falls through to home.
    if (xdgConfigHome && std::filesystem::path(xdgConfigHome).is_absolute()) {
        config = xdgConfigHome;
    } else if (home && std::filesystem::path(home).is_absolute()) {
        config = std::filesystem::path(home) / ".config";
    } else {
        return std::nullopt;
    }
    return config / "autostart" / (std::string(desktopId) + ".desktop");
}

} // namespace mivo

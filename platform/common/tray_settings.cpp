/*
 * Turns the tray settings into a small JSON text and back, and keeps that text in a file in the
 * given folder. Reading goes through a size-limited read and then a strict parse, and a failure in
 * either gives the defaults with the unreadable flag set. Writing builds the whole text first and
 * hands it over in one call.
 */
#include "tray_settings.h"

#include "json_object_members.h"
#include "private_file.h"

#include <system_error>

namespace mivo {
namespace {

constexpr std::string_view kVersionKey = "version";
constexpr std::string_view kVersion = "1";
constexpr std::string_view kKeepRunningKey = "keep_running";
constexpr std::string_view kStartAtLoginKey = "start_at_login";
// Below the settings' object: a deeper file is no settings file.
constexpr int kMaxDepth = 3;

// A wrongly typed member becomes nothing, just like a missing one, so parseTraySettings rejects
// both with one test.
std::optional<bool> booleanOf(const JsonObjectMember& member) {
    if (member.kind != JsonObjectMember::Kind::Boolean) {
        return std::nullopt;
    }
    return member.boolean;
}

} // namespace

// Nothing is escaped, because the keys and values are fixed texts without quotes or backslashes.
std::string traySettingsText(const TraySettings& settings) {
    const auto flag = [](bool value) { return value ? "true" : "false"; };
    std::string text = "{\"";
    text += kVersionKey;
    text += "\":";
    text += kVersion;
    text += ",\"";
    text += kKeepRunningKey;
    text += "\":";
    text += flag(settings.keepRunning);
    text += ",\"";
    text += kStartAtLoginKey;
    text += "\":";
    text += flag(settings.startAtLogin);
    text += "}";
    return text;
}

std::optional<TraySettings> parseTraySettings(std::string_view text) {
    const std::optional<std::vector<JsonObjectMember>> members =
        readJsonObjectMembers(text, kMaxDepth);
    if (!members) {
        return std::nullopt;
    }
    bool versionKnown = false;
    std::optional<bool> keepRunning;
    std::optional<bool> startAtLogin;
    for (const JsonObjectMember& member : *members) {
        if (member.key == kVersionKey) {
            // Assigned either way, so a later duplicate with another version undoes an earlier
            // match. The comparison is between texts: "1.0" would not match.
            versionKnown =
                member.kind == JsonObjectMember::Kind::Number && member.number == kVersion;
        } else if (member.key == kKeepRunningKey) {
            keepRunning = booleanOf(member);
        } else if (member.key == kStartAtLoginKey) {
            startAtLogin = booleanOf(member);
        }
    }
    if (!versionKnown || !keepRunning || !startAtLogin) {
        return std::nullopt;
    }
    return TraySettings{*keepRunning, *startAtLogin};
}

StoredTraySettings readTraySettings(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / kTraySettingsFileName;
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        // No file means nothing was chosen yet, so the defaults come back without the unreadable
        // flag.
        return {};
    }
    const std::optional<std::string> text = readSmallFile(file, kMaxTraySettingsBytes);
    const std::optional<TraySettings> settings = text ? parseTraySettings(*text) : std::nullopt;
    return settings ? StoredTraySettings{*settings, false} : StoredTraySettings{{}, true};
}

bool writeTraySettings(const std::filesystem::path& folder, const TraySettings& settings) {
    return writePrivateFile(folder / kTraySettingsFileName, traySettingsText(settings));
}

} // namespace mivo

#include "tray_settings.h"

#include "json_text.h"
#include "private_file.h"

#include <system_error>

namespace mivo {
namespace {

constexpr int kVersion = 1;
// The settings take about sixty bytes; anything far larger is not them.
constexpr std::size_t kMaxSettingsBytes = 4096;

} // namespace

std::string traySettingsText(const TraySettings& settings) {
    return encodeJsonText({{"version", kVersion},
                           {"keep_running", settings.keepRunning},
                           {"start_at_login", settings.startAtLogin}});
}

std::optional<TraySettings> parseTraySettings(std::string_view text) {
    const std::optional<nlohmann::ordered_json> json = parseJsonText(text, 4);
    if (!json || !json->is_object()) {
        return std::nullopt;
    }
    const auto version = json->find("version");
    const auto keepRunning = json->find("keep_running");
    const auto startAtLogin = json->find("start_at_login");
    if (version == json->end() || *version != kVersion || keepRunning == json->end() ||
        !keepRunning->is_boolean() || startAtLogin == json->end() || !startAtLogin->is_boolean()) {
        return std::nullopt;
    }
    return TraySettings{keepRunning->get<bool>(), startAtLogin->get<bool>()};
}

StoredTraySettings readTraySettings(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / kTraySettingsFileName;
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        return {};
    }
    const std::optional<std::string> text = readSmallFile(file, kMaxSettingsBytes);
    const std::optional<TraySettings> settings = text ? parseTraySettings(*text) : std::nullopt;
    return settings ? StoredTraySettings{*settings, false} : StoredTraySettings{{}, true};
}

bool writeTraySettings(const std::filesystem::path& folder, const TraySettings& settings) {
    return writePrivateFile(folder / kTraySettingsFileName, traySettingsText(settings));
}

} // namespace mivo

/*
 * Keeps the zoom factor in a small JSON file with a version number. Reading goes through a size
 * limit, the parser, checks of both fields and the list of steps, so a caller gets a known step or
 * nothing.
 */
#include "zoom_memory.h"

#include "json_text.h"
#include "private_file.h"
#include "zoom_steps.h"

namespace mivo {
namespace {

constexpr int kVersion = 1;
constexpr std::size_t kMaxZoomBytes = 1024;

} // namespace

std::string zoomText(double factor) {
    return encodeJsonText({{"version", kVersion}, {"factor", factor}});
}

std::optional<double> parseZoom(std::string_view text) {
    const std::optional<nlohmann::ordered_json> json = parseJsonText(text, 4);
    if (!json || !json->is_object()) {
        return std::nullopt;
    }
    const auto version = json->find("version");
    const auto factor = json->find("factor");
    if (version == json->end() || *version != kVersion || factor == json->end() ||
        !factor->is_number()) {
        return std::nullopt;
    }
    // A stored 1.1004 comes back as 1.1, being within 0.001 of it; 1.05 is near no step and gives
    // nothing.
    return zoomStep(factor->get<double>());
}

std::optional<double> readZoom(const std::filesystem::path& folder) {
    const std::optional<std::string> text = readSmallFile(folder / kZoomFileName, kMaxZoomBytes);
    return text ? parseZoom(*text) : std::nullopt;
}

bool writeZoom(const std::filesystem::path& folder, double factor) {
    return writePrivateFile(folder / kZoomFileName, zoomText(factor));
}

} // namespace mivo

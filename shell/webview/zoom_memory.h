// The zoom level the user chose for the CRM, kept in the program's own folder from one run to
// the next, as a browser keeps a site's level.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mivo {

inline constexpr char kZoomFileName[] = "zoom.json";

std::string zoomText(double factor);

// The step the text names; nothing for damaged text or a factor that is not one of the steps.
std::optional<double> parseZoom(std::string_view text);

// Nothing when there is no file or it is damaged: the page then keeps its own level.
std::optional<double> readZoom(const std::filesystem::path& folder);
bool writeZoom(const std::filesystem::path& folder, double factor);

} // namespace mivo

#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace mivo {

// Schemes whose links belong to the system's own handlers (phone, mail, messaging, maps,
// stores). No other scheme ever leaves the program.
inline constexpr std::array<std::string_view, 7> kExternalSchemes{
    "tel", "mailto", "sms", "geo", "whatsapp", "market", "intent"};

// The scheme must already be lower case.
constexpr bool isExternalScheme(std::string_view lowerCaseScheme) {
    return std::find(kExternalSchemes.begin(), kExternalSchemes.end(), lowerCaseScheme) !=
           kExternalSchemes.end();
}

} // namespace mivo

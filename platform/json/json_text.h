#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace mivo {

// Text inside JSON strings is UTF-8, except that a UTF-16 surrogate without its partner is
// kept as its own three-byte sequence (generalised UTF-8), so it survives from page to file.

// The one compact JSON text form of records and request bodies: no white space, members in
// order, only '"', '\\', control characters and lone surrogates escaped (lowercase hex),
// everything else written as itself. Throws std::invalid_argument for NaN or infinity.
std::string encodeJsonText(const nlohmann::ordered_json& value);

// Parses JSON text as browsers write it, lone-surrogate escapes included. Nothing on any
// syntax error or when objects and arrays nest deeper than maxDepth.
std::optional<nlohmann::ordered_json> parseJsonText(std::string_view text,
                                                    std::size_t maxDepth = 256);

// UTF-16 text (a page's or Qt's) in that same form: pairs joined, lone surrogates kept.
std::string generalisedUtf8(std::u16string_view text);

} // namespace mivo

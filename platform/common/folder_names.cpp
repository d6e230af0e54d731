/*
 * Builds the subfolder path for application data from a company and a product name.
 * applicationSupportSubfolder cleans both with cleanFolderName, which replaces forbidden
 * characters, trims the end and has firstUnits cut the rest to length. A name with nothing left
 * counts as missing, which decides between a path of one level and one of two.
 */
#include "folder_names.h"

#include <string_view>

namespace mivo {
namespace {

constexpr std::string_view kForbidden = "<>:\"/\\|?*";
constexpr std::size_t kMaxNameLength = 255;

bool isTrailingSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// How many bytes the UTF-8 sequence that starts with this byte has.
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    return lead >= 0xC0 ? 2 : 1;
}

// The longest start of the text, in whole characters, of at most `limit` units.
std::string firstUnits(const std::string& text, std::size_t limit, NameLengthUnit unit) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t bytes = sequenceLength(static_cast<unsigned char>(text[i]));
        // Only four-byte sequences lie outside the Basic Multilingual Plane. With a limit of 255,
        // 128 two-byte characters are cut to 127 (254 bytes) when bytes count, but stay whole as
        // 128 UTF-16 units.
        const std::size_t units = unit == NameLengthUnit::Utf8Bytes ? bytes : (bytes == 4 ? 2 : 1);
        if (used + units > limit) {
            return text.substr(0, i);
        }
        used += units;
        i += bytes;
    }
    return text;
}

} // namespace

std::optional<std::string> cleanFolderName(const std::string& name, NameLengthUnit unit) {
    std::string cleaned = name;
    // Going byte by byte cannot damage a longer character: the forbidden ones are ASCII, and the
    // bytes of a multi-byte sequence are all 0x80 or above. "a:b. " ends up as "a_b".
    for (char& c : cleaned) {
        if (kForbidden.find(c) != std::string_view::npos) {
            c = '_';
        }
    }
    while (!cleaned.empty() && isTrailingSpace(cleaned.back())) {
        cleaned.pop_back();
    }
    while (!cleaned.empty() && cleaned.back() == '.') {
        cleaned.pop_back();
    }
    cleaned = firstUnits(cleaned, kMaxNameLength, unit);
    if (cleaned.empty()) {
        return std::nullopt;
    }
    return cleaned;
}

std::string applicationSupportSubfolder(const std::optional<std::string>& companyName,
                                        const std::optional<std::string>& productName,
                                        const std::string& executableStem, char separator,
                                        NameLengthUnit unit) {
    const auto company = companyName ? cleanFolderName(*companyName, unit) : std::nullopt;
    const auto product = productName ? cleanFolderName(*productName, unit) : std::nullopt;
    // The executable's name is used as given, without cleaning.
    const std::string productFolder = product.value_or(executableStem);
    if (company) {
        return *company + separator + productFolder;
    }
    return productFolder;
}

} // namespace mivo

#include "folder_names.h"

#include <string_view>

namespace mivo {
namespace {

constexpr std::string_view kForbidden = "<>:\"/\\|?*";
constexpr std::size_t kMaxNameLength = 255;

bool isTrailingSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Counts characters, not bytes, so a UTF-8 name is never cut inside a character.
std::string firstCharacters(const std::string& text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) {
            if (seen == count) {
                return text.substr(0, i);
            }
            ++seen;
        }
    }
    return text;
}

} // namespace

std::optional<std::string> cleanFolderName(const std::string& name) {
    std::string cleaned = name;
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
    cleaned = firstCharacters(cleaned, kMaxNameLength);
    if (cleaned.empty()) {
        return std::nullopt;
    }
    return cleaned;
}

std::string applicationSupportSubfolder(const std::optional<std::string>& companyName,
                                        const std::optional<std::string>& productName,
                                        const std::string& executableStem, char separator) {
    const auto company = companyName ? cleanFolderName(*companyName) : std::nullopt;
    const auto product = productName ? cleanFolderName(*productName) : std::nullopt;
    const std::string productFolder = product.value_or(executableStem);
    if (company) {
        return *company + separator + productFolder;
    }
    return productFolder;
}

} // namespace mivo

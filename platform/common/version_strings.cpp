/*
 * Builds the application's version record from named strings that a caller-supplied lookup finds
 * in a version block. Each name is tried in up to four string tables, and the product version is
 * then split into version and build number.
 */
#include "version_strings.h"

#include <array>

namespace mivo {

SplitVersion splitProductVersion(const std::string& productVersion) {
    const auto plus = productVersion.find('+');
    if (plus == std::string::npos) {
        return {productVersion, {}};
    }
    const auto secondPlus = productVersion.find('+', plus + 1);
    // In "1.0.32+33+x" the plus signs are at 6 and 9, so the length is 9 - 6 - 1 = 2 and the build
    // number is "33". With a single plus, npos makes substr take the rest.
    const auto buildLength =
        secondPlus == std::string::npos ? std::string::npos : secondPlus - plus - 1;
    return {productVersion.substr(0, plus), productVersion.substr(plus + 1, buildLength)};
}

std::string lookupTranslatedString(const VersionStringLookup& lookup, Translation first,
                                   std::uint16_t userLanguage, const std::string& name) {
    const std::array<Translation, 4> order{{
        first,
        {userLanguage, first.codePage},
        {first.language, kWindowsLatin1CodePage},
        {userLanguage, kWindowsLatin1CodePage},
    }};
    for (const auto& table : order) {
        // An empty string counts as not found, so a blank entry cannot hide a filled one in a
        // later table.
        if (auto value = lookup(table, name); value && !value->empty()) {
            return *value;
        }
    }
    return {};
}

AppVersionInfo versionInfoFromBlock(const VersionStringLookup& lookup, Translation first,
                                    std::uint16_t userLanguage) {
    const auto read = [&](const char* name) {
        return lookupTranslatedString(lookup, first, userLanguage, name);
    };
    const auto split = splitProductVersion(read("ProductVersion"));
    return AppVersionInfo{
        .appName = read("ProductName"),
        .appId = read("InternalName"),
        .version = split.version,
        .buildNumber = split.buildNumber,
        .signature = {},
    };
}

} // namespace mivo

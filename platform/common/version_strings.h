#pragma once

#include "app_version_info.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace mivo {

// "1.0.32+33" -> version "1.0.32", build number "33". Text after a second "+" is dropped.
struct SplitVersion {
    std::string version;
    std::string buildNumber;
};
SplitVersion splitProductVersion(const std::string& productVersion);

struct Translation {
    std::uint16_t language = 0;
    std::uint16_t codePage = 0;
};

// Looks a string up in a version block's string tables. Returns nothing when the table
// for that (language, code page) does not hold the name.
using VersionStringLookup =
    std::function<std::optional<std::string>(Translation table, const std::string& name)>;

inline constexpr std::uint16_t kWindowsLatin1CodePage = 1252;

// Tries the block's first translation, then the user's language with that code page, then
// the translation's language with Windows-1252, then the user's language with Windows-1252.
// The first non-empty string wins; none gives empty text.
std::string lookupTranslatedString(const VersionStringLookup& lookup, Translation first,
                                   std::uint16_t userLanguage, const std::string& name);

// The application's version record from a version block: "ProductName", "InternalName" and
// "ProductVersion" (split at "+"), each looked up with the translation fallback above.
AppVersionInfo versionInfoFromBlock(const VersionStringLookup& lookup, Translation first,
                                    std::uint16_t userLanguage);

} // namespace mivo

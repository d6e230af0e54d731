// The application's version record from an executable's version resource.
#pragma once

#include "app_version_info.h"
#include "version_resource.h"

#include <cstdint>
#include <string>

namespace mivo::win32 {

struct VersionReading {
    VersionResourceFailure failure = VersionResourceFailure::None;
    AppVersionInfo info; // empty unless failure is None

    explicit operator bool() const { return failure == VersionResourceFailure::None; }
};

// "ProductName", "InternalName" and "ProductVersion" of the block's first translation, each
// with the fallback through the user's language and Windows-1252.
VersionReading ReadVersionInfo(const std::wstring& executablePath, std::uint16_t userLanguage);
// With the user's default language.
VersionReading ReadVersionInfo(const std::wstring& executablePath);
// Of the running executable.
VersionReading ReadRunningExecutableVersionInfo();

} // namespace mivo::win32

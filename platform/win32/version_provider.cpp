/*
 * Loads an executable's version block, takes its first translation and lets versionInfoFromBlock
 * pick the strings through a lookup into that block. The first step that fails ends the reading
 * with its reason and an empty record.
 */
#include "version_provider.h"

#include "executable_path.h"

#include <windows.h>

namespace mivo::win32 {

VersionReading ReadVersionInfo(const std::wstring& executablePath, std::uint16_t userLanguage) {
    VersionResource::Loaded loaded = VersionResource::Load(executablePath);
    if (!loaded.resource) {
        return {loaded.failure, {}};
    }
    const VersionResource& resource = *loaded.resource;
    const std::optional<Translation> first = resource.FirstTranslation();
    if (!first) {
        return {VersionResourceFailure::NoTranslation, {}};
    }
    // Refers to the resource inside `loaded`, so it must not be called after this function
    // returns.
    const VersionStringLookup lookup = [&resource](Translation table, const std::string& name) {
        return resource.String(table, name);
    };
    return {VersionResourceFailure::None, versionInfoFromBlock(lookup, *first, userLanguage)};
}

VersionReading ReadVersionInfo(const std::wstring& executablePath) {
    return ReadVersionInfo(executablePath, GetUserDefaultLangID());
}

VersionReading ReadRunningExecutableVersionInfo() {
    const std::optional<std::wstring> path = RunningExecutablePath();
    if (!path) {
        // An unknown path of our own is reported like a missing file.
        return {VersionResourceFailure::FileNotFound, {}};
    }
    return ReadVersionInfo(*path);
}

} // namespace mivo::win32

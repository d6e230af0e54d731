#include "version_provider.h"

#include "executable_path.h"

#include <windows.h>

namespace mivo::win32 {

VersionReading readVersionInfo(const std::wstring& executablePath, std::uint16_t userLanguage) {
    VersionResource::Loaded loaded = VersionResource::load(executablePath);
    if (!loaded.resource) {
        return {loaded.failure, {}};
    }
    const VersionResource& resource = *loaded.resource;
    const std::optional<Translation> first = resource.firstTranslation();
    if (!first) {
        return {VersionResourceFailure::NoTranslation, {}};
    }
    const VersionStringLookup lookup = [&resource](Translation table, const std::string& name) {
        return resource.string(table, name);
    };
    return {VersionResourceFailure::None, versionInfoFromBlock(lookup, *first, userLanguage)};
}

VersionReading readVersionInfo(const std::wstring& executablePath) {
    return readVersionInfo(executablePath, GetUserDefaultLangID());
}

VersionReading readRunningExecutableVersionInfo() {
    const std::optional<std::wstring> path = runningExecutablePath();
    if (!path) {
        return {VersionResourceFailure::FileNotFound, {}};
    }
    return readVersionInfo(*path);
}

} // namespace mivo::win32

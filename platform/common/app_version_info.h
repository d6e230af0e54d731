/*
 * Plain text fields that describe a build, equal only when all of them match.
 */
#pragma once

#include <string>

namespace mivo {

struct AppVersionInfo {
    std::string appName;
    std::string appId;
    std::string version;
    std::string buildNumber;
    std::string signature;

    bool operator==(const AppVersionInfo&) const = default;
};

} // namespace mivo

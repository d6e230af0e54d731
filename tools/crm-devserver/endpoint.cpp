/*
 * Translates endpoints to their request paths and short names, and finds an endpoint from either
 * text by exact comparison.
 */
#include "endpoint.h"

namespace devserver {

std::string_view endpointPath(Endpoint endpoint) {
    // Two-way choice: another enumerator would get the issue-reports path until this is extended.
    return endpoint == Endpoint::AppInstallation ? "/api/mobile/app-installation"
                                                 : "/api/desktop/issue-reports";
}

std::string_view endpointName(Endpoint endpoint) {
    return endpoint == Endpoint::AppInstallation ? "app-installation" : "issue-reports";
}

std::optional<Endpoint> findEndpoint(std::string_view nameOrPath) {
    for (const auto endpoint : kAllEndpoints) {
        if (nameOrPath == endpointName(endpoint) || nameOrPath == endpointPath(endpoint)) {
            return endpoint;
        }
    }
    return std::nullopt;
}

} // namespace devserver

#pragma once

#include <optional>
#include <string_view>

namespace devserver {

// The two POST endpoints of the CRM server that the desktop application calls.
enum class Endpoint { AppInstallation, IssueReports };

inline constexpr Endpoint kAllEndpoints[] = {Endpoint::AppInstallation, Endpoint::IssueReports};

std::string_view endpointPath(Endpoint endpoint);

// Short name used by the controls: "app-installation" or "issue-reports".
std::string_view endpointName(Endpoint endpoint);

// Accepts the short name or the full path.
std::optional<Endpoint> findEndpoint(std::string_view nameOrPath);

} // namespace devserver

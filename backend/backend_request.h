#pragma once

#include "http_client.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <string>

namespace mivo {

inline constexpr std::chrono::seconds kInstallSyncTimeout{12};
inline constexpr std::chrono::seconds kIssueReportTimeout{15};
inline constexpr char kInstallationPath[] = "/api/mobile/app-installation";
inline constexpr char kIssueReportPath[] = "/api/desktop/issue-reports";

// The headers every request to the CRM server carries, in this order.
HeaderList backendHeaders(const QString& apiToken);

// POSTs the body as compact JSON to the CRM server's endpoint and answers the status code.
// Arguments are taken by value: the coroutine outlives its caller's expressions.
QCoro::Task<int> sendBackendRequest(std::shared_ptr<HttpClient> client, QString path,
                                    QString apiToken, nlohmann::ordered_json body,
                                    std::chrono::milliseconds timeout);

// The build number as a decimal integer, optionally signed; 1 when it is not one.
long long versionCode(const std::string& buildNumber);

inline bool isSuccessStatus(int statusCode) {
    return statusCode >= 200 && statusCode <= 299;
}

} // namespace mivo

#pragma once

#include "http_client.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace mivo {

inline constexpr std::chrono::seconds kInstallSyncTimeout{12};
inline constexpr std::chrono::seconds kIssueReportTimeout{15};
inline constexpr char kInstallationPath[] = "/api/mobile/app-installation";
inline constexpr char kIssueReportPath[] = "/api/desktop/issue-reports";

// How a backend request ended: the status code the server answered, or the text of the
// failure that left none (no connection, the time-out, a body that could not be built).
struct RequestOutcome {
    std::optional<int> statusCode;
    std::string failure;

    static RequestOutcome answered(int statusCode) { return {statusCode, {}}; }
    static RequestOutcome failed(std::string text) { return {std::nullopt, std::move(text)}; }
    // Inside a catch block: the exception's text, "Unknown failure" for one without any.
    static RequestOutcome failedWithCurrentException();
};

// The headers every request to the CRM server carries, in this order.
HeaderList backendHeaders(const QString& apiToken);

// POSTs the body as compact JSON to the CRM server's endpoint and answers the status code.
// Arguments are taken by value: the coroutine outlives its caller's expressions.
QCoro::Task<int> sendBackendRequest(std::shared_ptr<HttpClient> client, QString path,
                                    QString apiToken, nlohmann::ordered_json body,
                                    std::chrono::milliseconds timeout);

// The same request, with every failure (building the body included) turned into the outcome.
QCoro::Task<RequestOutcome> sendBackendRequestForOutcome(
    std::shared_ptr<HttpClient> client, QString path, QString apiToken,
    std::function<nlohmann::ordered_json()> buildBody, std::chrono::milliseconds timeout);

// The build number as a decimal integer, optionally signed; 1 when it is not one.
long long versionCode(const std::string& buildNumber);

inline bool isSuccessStatus(int statusCode) {
    return statusCode >= 200 && statusCode <= 299;
}

} // namespace mivo

#include "backend_request.h"

#include "crm_settings.h"
#include "json_text.h"

#include <charconv>

namespace mivo {

HeaderList backendHeaders(const QString& apiToken) {
    return {
        {"Accept", "application/json"},
        {"Content-Type", "application/json"},
        {"Authorization", "Bearer " + apiToken.toUtf8()},
    };
}

QCoro::Task<int> sendBackendRequest(HttpClient& client, const QString& path,
                                    const QString& apiToken, const nlohmann::ordered_json& body,
                                    std::chrono::milliseconds timeout) {
    const std::string text = encodeJsonText(body);
    co_return co_await client.post(crmEndpoint(path), backendHeaders(apiToken),
                                   QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                                   timeout);
}

long long versionCode(const std::string& buildNumber) {
    long long value = 0;
    const char* first = buildNumber.data();
    const char* last = first + buildNumber.size();
    if (const auto [end, error] = std::from_chars(first, last, value);
        buildNumber.empty() || error != std::errc() || end != last) {
        return 1;
    }
    return value;
}

} // namespace mivo

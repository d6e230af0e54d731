/*
 * Sends JSON POST requests with a bearer token and reads build numbers. sendBackendRequest lets
 * failures throw; sendBackendRequestForOutcome wraps it and turns them into a RequestOutcome.
 */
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

// Parameters are taken by value so that they live in the coroutine's frame while the post is
// pending.
QCoro::Task<int> sendBackendRequest(std::shared_ptr<HttpClient> client, QString path,
                                    QString apiToken, nlohmann::ordered_json body,
                                    std::chrono::milliseconds timeout) {
    if (!client) {
        throw BackendError("No HTTP client");
    }
    const std::string text = encodeJsonText(body);
    co_return co_await client->post(crmEndpoint(path), backendHeaders(apiToken),
                                    QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                                    timeout);
}

QCoro::Task<RequestOutcome> sendBackendRequestForOutcome(
    std::shared_ptr<HttpClient> client, QString path, QString apiToken,
    std::function<nlohmann::ordered_json()> buildBody, std::chrono::milliseconds timeout) {
    try {
        // buildBody runs inside the try, so a body that cannot be built also becomes a failed
        // outcome.
        co_return RequestOutcome::answered(co_await sendBackendRequest(
            std::move(client), std::move(path), std::move(apiToken), buildBody(), timeout));
    } catch (...) {
        co_return RequestOutcome::failedWithCurrentException();
    }
}

// Rethrows the exception in hand to learn its type, so call it only while one is being handled:
// otherwise the bare throw ends in std::terminate.
RequestOutcome RequestOutcome::failedWithCurrentException() {
    try {
        throw;
    } catch (const std::exception& error) {
        return failed(error.what());
    } catch (...) {
        return failed("Unknown failure");
    }
}

// Text that is not wholly a number in range gives 1: "+42" gives 42 and "-7" gives -7, but "",
// "12a" and "+-5" give 1.
long long versionCode(const std::string& buildNumber) {
    // from_chars takes a minus sign but not a plus sign.
    const bool plus = buildNumber.size() > 1 && buildNumber.front() == '+' && buildNumber[1] != '-';
    const char* first = buildNumber.data() + (plus ? 1 : 0);
    const char* last = buildNumber.data() + buildNumber.size();
    long long value = 0;
    if (const auto [end, error] = std::from_chars(first, last, value);
        error != std::errc() || end != last) {
        return 1;
    }
    return value;
}

} // namespace mivo

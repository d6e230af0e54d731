#pragma once

#include "http_client.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace mivo::testing {

// Test seam for the controller's requests: the build's CRM origin is fixed, so this client
// sends each request to the test server's origin instead, keeping path and query, and can
// shorten the time-out so a test waits well under a second instead of 12 or 15 s. It keeps
// what the controller asked for, for the assertions.
class OriginRewritingClient final : public HttpClient {
public:
    struct Call {
        QUrl url;
        std::chrono::milliseconds timeout;
    };

    OriginRewritingClient(std::shared_ptr<HttpClient> inner, QUrl origin,
                          std::optional<std::chrono::milliseconds> timeoutCap = std::nullopt)
        : m_inner(std::move(inner)), m_origin(std::move(origin)), m_timeoutCap(timeoutCap) {}

    QCoro::Task<int> post(QUrl url, HeaderList headers, QByteArray body,
                          std::chrono::milliseconds timeout) override {
        calls.push_back({url, timeout});
        url.setScheme(m_origin.scheme());
        url.setHost(m_origin.host());
        url.setPort(m_origin.port());
        const auto wait = m_timeoutCap ? std::min(timeout, *m_timeoutCap) : timeout;
        auto inner = m_inner;
        co_return co_await inner->post(std::move(url), std::move(headers), std::move(body), wait);
    }

    void setOrigin(QUrl origin) { m_origin = std::move(origin); }
    void setTimeoutCap(std::chrono::milliseconds cap) { m_timeoutCap = cap; }

    std::vector<Call> calls;

private:
    std::shared_ptr<HttpClient> m_inner;
    QUrl m_origin;
    std::optional<std::chrono::milliseconds> m_timeoutCap;
};

} // namespace mivo::testing

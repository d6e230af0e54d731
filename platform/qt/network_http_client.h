#pragma once

#include "http_client.h"

#include <memory>

namespace mivo {

class ProxyCredentials;

// The HTTP client over Qt Network. Each request gets its own QNetworkAccessManager, so no
// connection, cookie or cache is shared between requests; the manager is deleted as soon as
// its exchange has ended, also when the wait for it timed out earlier. Every request is sent
// once: a connection that closes unanswered fails it, Qt does not send it again.
//
// Redirects are followed here, not by Qt: at most five, and only within the origin of the
// request (scheme, host and port), so the bearer token in the Authorization header never
// travels to another server. 303 turns the POST into a GET; 301, 302, 307 and 308 repeat the
// POST with its body.
//
// Requests take the proxy the system names for their URL. A proxy that asks for a login gets
// the one the run knows, else the user is asked once through the shared credentials; a cancel,
// or a login the proxy refuses, fails the request. A login request from anything but the proxy
// the system names for the URL fails the request unanswered.
class NetworkHttpClient final : public HttpClient {
public:
    static constexpr int kMaximumRedirects = 5;

    explicit NetworkHttpClient(std::shared_ptr<ProxyCredentials> proxyCredentials = nullptr);

    QCoro::Task<int> post(QUrl url, HeaderList headers, QByteArray body,
                          std::chrono::milliseconds timeout) override;

    // Exchanges of this client whose manager still exists, abandoned ones included.
    int exchangesInFlight() const { return *m_inFlight; }

private:
    std::shared_ptr<ProxyCredentials> m_proxyCredentials;
    std::shared_ptr<int> m_inFlight = std::make_shared<int>(0);
};

// The text of the failure that ends a wait after the given time.
std::string timeoutText(std::chrono::milliseconds timeout);

} // namespace mivo

#pragma once

#include <memory>

class QWebEnginePage;

namespace mivo {

class ProxyCredentials;

// Answers the engine's proxy login requests for the page from the run's shared logins, asking
// the user when there is none; a login the proxy turned down is forgotten and asked for anew.
// A request from a host that is not the configured proxy for the URL is refused unasked.
void installProxyLogin(QWebEnginePage& page, std::shared_ptr<ProxyCredentials> credentials);

} // namespace mivo

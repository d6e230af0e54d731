#include "page_proxy_login.h"

#include "proxy_credentials.h"
#include "system_proxy.h"

#include <QAuthenticator>
#include <QWebEnginePage>

namespace mivo {
namespace {

// The login last given and for which request: the engine asks again for the same request
// only when the proxy turned it down.
struct LastGiven {
    QUrl request;
    QString proxyHost;
    ProxyLogin login;
};

} // namespace

void installProxyLogin(QWebEnginePage& page, std::shared_ptr<ProxyCredentials> credentials) {
    auto last = std::make_shared<std::optional<LastGiven>>();
    QObject::connect(
        &page, &QWebEnginePage::proxyAuthenticationRequired, &page,
        [credentials = std::move(credentials), last](
            const QUrl& request, QAuthenticator* authenticator, const QString& proxyHost) {
            if (*last && (*last)->request == request && (*last)->proxyHost == proxyHost) {
                credentials->forget(proxyHost, (*last)->login);
            }
            last->reset();
            // The engine names the proxy; only the one the settings give for this URL gets a
            // login, so that nothing else can ask for the user's proxy password.
            if (!isConfiguredProxyFor(request, proxyHost)) {
                *authenticator = QAuthenticator();
                return;
            }
            // The engine waits for the answer. It would send an untouched authenticator as an
            // empty login and ask again; a null one cancels the request.
            if (credentials->fillNow(*authenticator, proxyHost)) {
                *last = LastGiven{request, proxyHost,
                                  {authenticator->user(), authenticator->password()}};
            } else {
                *authenticator = QAuthenticator();
            }
        });
}

} // namespace mivo

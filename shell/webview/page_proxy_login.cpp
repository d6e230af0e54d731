#include "page_proxy_login.h"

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

void installProxyLogin(QWebEnginePage& page, std::shared_ptr<ProxyLogins> logins) {
    auto last = std::make_shared<std::optional<LastGiven>>();
    QObject::connect(
        &page, &QWebEnginePage::proxyAuthenticationRequired, &page,
        [logins = std::move(logins), last](
            const QUrl& request, QAuthenticator* authenticator, const QString& proxyHost) {
            if (*last && (*last)->request == request && (*last)->proxyHost == proxyHost) {
                logins->forget(proxyHost, (*last)->login);
            }
            last->reset();
            // The engine names the proxy; only the one the settings give for this URL gets a
            // login, so that nothing else can ask for the user's proxy password.
            if (!logins->isConfiguredProxy(request, proxyHost)) {
                *authenticator = QAuthenticator();
                return;
            }
            // The engine waits for the answer. It would send an untouched authenticator as an
            // empty login and ask again; a null one cancels the request.
            if (auto login = logins->loginNow(proxyHost)) {
                authenticator->setUser(login->user);
                authenticator->setPassword(login->password);
                *last = LastGiven{request, proxyHost, *login};
            } else {
                *authenticator = QAuthenticator();
            }
        });
}

} // namespace mivo

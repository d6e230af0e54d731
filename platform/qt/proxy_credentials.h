#pragma once

#include "proxy_login.h"

#include <QHash>
#include <QObject>
#include <QSet>

class QAuthenticator;

namespace mivo {

// The proxy logins of this run, one per proxy host, shared by the page and the backend
// requests: the user is asked once, and every later request of either reuses the answer.
// Nothing of it is written anywhere.
class ProxyCredentials final : public QObject, public ProxyLogins {
    Q_OBJECT
public:
    void setPrompt(ProxyLoginPrompt prompt) { m_prompt = std::move(prompt); }

    std::optional<ProxyLogin> known(const QString& proxyHost) const;
    // Asks the user unless a login is known; callers that come while the form is open wait
    // for its one answer. Nothing without a prompt.
    QCoro::Task<std::optional<ProxyLogin>> obtain(QString proxyHost);
    void forget(const QString& proxyHost, const ProxyLogin& refused) override;
    std::optional<ProxyLogin> loginNow(const QString& proxyHost) override;
    bool isConfiguredProxy(const QUrl& request, const QString& proxyHost) const override;

    // Qt Network's authentication signal: fills the authenticator from loginNow. False when
    // there is no login to give.
    bool fillNow(QAuthenticator& authenticator, const QString& proxyHost);

Q_SIGNALS:
    void answered(const QString& proxyHost);

private:
    static QString key(const QString& proxyHost) { return proxyHost.toLower(); }

    ProxyLoginPrompt m_prompt;
    QHash<QString, ProxyLogin> m_logins;
    QSet<QString> m_asking;
};

} // namespace mivo

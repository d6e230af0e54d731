#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace mivo {

// What the user typed when a proxy asked who they are. Held in memory for the run only.
struct ProxyLogin {
    QString user;
    QString password;

    bool operator==(const ProxyLogin&) const = default;
};

// The run's proxy logins, one per proxy host, as the page's login requests reach them.
class ProxyLogins {
public:
    virtual ~ProxyLogins() = default;
    // Whether the system's settings send `request` through the proxy at `proxyHost`. A login
    // goes to no one else: a server reached directly that asks for a proxy login is asking
    // for the user's proxy password.
    virtual bool isConfiguredProxy(const QUrl& request, const QString& proxyHost) const = 0;
    // For callers that must answer before they return (the engine's authentication signal):
    // the known login, else the user's answer while the event loop runs; nothing when the
    // user cancels or there is no one to ask.
    virtual std::optional<ProxyLogin> loginNow(const QString& proxyHost) = 0;
    // The proxy refused this login: the next request asks again. A newer answer stays.
    virtual void forget(const QString& proxyHost, const ProxyLogin& refused) = 0;
};

// Asks the user for the named proxy's login; nothing when they cancel.
using ProxyLoginPrompt = std::function<QCoro::Task<std::optional<ProxyLogin>>(QString proxyHost)>;

} // namespace mivo

/*
 * Keeps proxy logins by host and asks the user through the prompt when one is missing. Concurrent
 * requests for a host share one question: the first caller asks, the others wait for the answered
 * signal and then look in the store. Callers that cannot await use a nested event loop over the
 * same path.
 */
#include "proxy_credentials.h"

#include "system_proxy.h"

#include <QAuthenticator>
#include <QCoroSignal>
#include <QEventLoop>
#include <QPointer>

#include <memory>

namespace mivo {
namespace {

// Shared with the waiting step: a loop that ends with the application leaves it behind.
struct LoginWait {
    QEventLoop loop;
    std::optional<ProxyLogin> login;
    bool done = false;
};

QCoro::Task<> waitForLogin(ProxyCredentials& credentials, QString proxyHost,
                           std::shared_ptr<LoginWait> wait) {
    wait->login = co_await credentials.obtain(std::move(proxyHost));
    wait->done = true;
    wait->loop.quit();
}

} // namespace

std::optional<ProxyLogin> ProxyCredentials::known(const QString& proxyHost) const {
    const auto found = m_logins.constFind(key(proxyHost));
    if (found == m_logins.cend()) {
        return std::nullopt;
    }
    return *found;
}

QCoro::Task<std::optional<ProxyLogin>> ProxyCredentials::obtain(QString proxyHost) {
    const QString host = key(proxyHost);
    if (auto login = known(host)) {
        co_return login;
    }
    QPointer<ProxyCredentials> self(this);
    if (m_asking.contains(host)) {
        // The signal fires for every host, so a waiter checks again whether its own is settled.
        // After a cancel it finds no login and returns nothing, without asking again.
        while (self && m_asking.contains(host)) {
            co_await qCoro(this, &ProxyCredentials::answered);
        }
        co_return self ? known(host) : std::nullopt;
    }
    if (!m_prompt) {
        co_return std::nullopt;
    }
    m_asking.insert(host);
    // A local copy keeps the callable alive while the coroutine is suspended, even if this object
    // goes away.
    const auto prompt = m_prompt;
    std::optional<ProxyLogin> login = co_await prompt(proxyHost);
    if (!self) {
        co_return std::nullopt;
    }
    if (login) {
        // Stored before the host leaves m_asking and the signal goes out, so that woken waiters
        // find it.
        m_logins.insert(host, *login);
    }
    m_asking.remove(host);
    Q_EMIT answered(host);
    co_return login;
}

void ProxyCredentials::forget(const QString& proxyHost, const ProxyLogin& refused) {
    const auto found = m_logins.find(key(proxyHost));
    // Only the refused login is erased; a newer one stored meanwhile stays.
    if (found != m_logins.end() && *found == refused) {
        m_logins.erase(found);
    }
}

std::optional<ProxyLogin> ProxyCredentials::loginNow(const QString& proxyHost) {
    if (auto login = known(proxyHost)) {
        return login;
    }
    auto wait = std::make_shared<LoginWait>();
    waitForLogin(*this, proxyHost, wait);
    // A known login or a missing prompt finishes the task at once. Its quit then came before exec
    // and would not end a loop started now.
    if (!wait->done) {
        wait->loop.exec();
    }
    return wait->login;
}

bool ProxyCredentials::isConfiguredProxy(const QUrl& request, const QString& proxyHost) const {
    return isConfiguredProxyFor(request, proxyHost);
}

bool ProxyCredentials::fillNow(QAuthenticator& authenticator, const QString& proxyHost) {
    const std::optional<ProxyLogin> login = loginNow(proxyHost);
    if (!login) {
        return false;
    }
    authenticator.setUser(login->user);
    authenticator.setPassword(login->password);
    return true;
}

} // namespace mivo

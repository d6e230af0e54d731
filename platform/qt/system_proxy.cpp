/*
 * Switches Qt to the system's proxy settings and checks whether a given proxy is one those
 * settings name for a URL. The check asks Qt's application-wide proxy factory, so
 * followSystemProxySettings has to run first for the answer to reflect the system.
 */
#include "system_proxy.h"

#include <QNetworkProxyFactory>
#include <QtGlobal>

#include <algorithm>

namespace mivo {

void followSystemProxySettings() {
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

bool noProxyForAnyHost() {
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        if (qEnvironmentVariable(name).trimmed() == QLatin1String("*")) {
            return true;
        }
    }
    return false;
}

bool isConfiguredProxyFor(const QUrl& url, const QString& proxyHost, int proxyPort) {
    if (proxyHost.isEmpty() || !url.isValid() || noProxyForAnyHost()) {
        return false;
    }
    const QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    // One match in the list is enough. With proxy.lan:3128 followed by a direct entry, PROXY.LAN
    // with port 3128 or -1 matches, and port 8080 does not.
    return std::any_of(proxies.cbegin(), proxies.cend(), [&](const QNetworkProxy& proxy) {
        return proxy.type() != QNetworkProxy::NoProxy &&
               proxy.type() != QNetworkProxy::DefaultProxy &&
               proxy.hostName().compare(proxyHost, Qt::CaseInsensitive) == 0 &&
               (proxyPort == -1 || proxy.port() == proxyPort);
    });
}

} // namespace mivo

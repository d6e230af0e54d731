#pragma once

#include <QString>
#include <QUrl>

namespace mivo {

// Makes every request of the process, the web view's and Qt Network's alike, take the proxy
// the system names for its URL: http_proxy, https_proxy and no_proxy, or the desktop's
// settings. Once, before the first request.
void followSystemProxySettings();

// no_proxy=* turns every proxy off for the web engine; Qt Network's own reading of the
// environment does not know the wildcard, so its requests ask here.
bool noProxyForAnyHost();

// Whether the system's settings send a request for `url` through the proxy at `proxyHost`
// (and `proxyPort`, unless it is -1). A login may go only to such a proxy: a server reached
// directly that asks for a proxy login is asking for the user's proxy password.
bool isConfiguredProxyFor(const QUrl& url, const QString& proxyHost, int proxyPort = -1);

} // namespace mivo

#pragma once

namespace mivo {

// Makes every request of the process, the web view's and Qt Network's alike, take the proxy
// the system names for its URL: http_proxy, https_proxy and no_proxy, or the desktop's
// settings. Once, before the first request.
void followSystemProxySettings();

// no_proxy=* turns every proxy off for the web engine; Qt Network's own reading of the
// environment does not know the wildcard, so its requests ask here.
bool noProxyForAnyHost();

} // namespace mivo

#pragma once

namespace mivo {

// Makes every request of the process, the web view's and Qt Network's alike, take the proxy
// the system names for its URL: http_proxy, https_proxy and no_proxy, or the desktop's
// settings. Once, before the first request.
void followSystemProxySettings();

} // namespace mivo

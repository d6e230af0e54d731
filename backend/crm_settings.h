#pragma once

#include <QUrl>

namespace mivo {

// The CRM server's origin, fixed at build time.
QUrl crmOrigin();
// The CRM's login page on that origin: the first page and the target of "Open CRM".
QUrl loginUrl();
// The CRM server's origin followed by an endpoint path, without a query.
QUrl crmEndpoint(const QString& path);

// Same scheme and host, both compared without regard to case, and the same port, a missing
// port counting as the scheme's default. Invalid URLs have no origin and match nothing.
bool sameOrigin(const QUrl& a, const QUrl& b);
bool isCrmOrigin(const QUrl& url);

namespace testing {
// Points the build's CRM origin at a test server on another port; for tests only.
void overrideCrmOrigin(const QUrl& origin);
} // namespace testing

} // namespace mivo

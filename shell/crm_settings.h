#pragma once

#include <QUrl>

namespace mivo {

// The CRM server's origin, fixed at build time.
QUrl crmOrigin();
// The CRM's login page on that origin: the first page and the target of "Open CRM".
QUrl loginUrl();
// Scheme, host and port all equal the CRM server's.
bool isCrmOrigin(const QUrl& url);
// The CRM server's origin followed by an endpoint path, without a query.
QUrl crmEndpoint(const QString& path);

namespace testing {
// Points the build's CRM origin at a test server on another port; for tests only.
void overrideCrmOrigin(const QUrl& origin);
} // namespace testing

} // namespace mivo

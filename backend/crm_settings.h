#pragma once

#include "same_origin.h"

#include <QUrl>

namespace mivo {

// The CRM server's origin, fixed at build time.
QUrl crmOrigin();
// The CRM's login page on that origin: the first page and the target of "Open CRM".
QUrl loginUrl();
// The CRM server's origin followed by an endpoint path, without a query.
QUrl crmEndpoint(const QString& path);

bool isCrmOrigin(const QUrl& url);

} // namespace mivo

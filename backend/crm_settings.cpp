/*
 * Builds the CRM's URLs and its origin check on crmOrigin() alone, so they follow whichever
 * definition is linked.
 */
#include "crm_settings.h"

namespace mivo {

QUrl loginUrl() {
    return crmEndpoint(QStringLiteral("/login"));
}

bool isCrmOrigin(const QUrl& url) {
    return sameOrigin(url, crmOrigin());
}

QUrl crmEndpoint(const QString& path) {
    QUrl url = crmOrigin();
    url.setPath(path);
    return url;
}

} // namespace mivo

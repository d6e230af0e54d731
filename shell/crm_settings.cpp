/*
 * Derives the login page, the endpoints and the origin test from one origin, so an override set
 * for tests changes them all at once.
 */
#include "crm_settings.h"

#include "crm_origin.h"

#include <optional>

namespace mivo {
namespace {

std::optional<QUrl>& originOverride() {
    static std::optional<QUrl> origin;
    return origin;
}

} // namespace

void testing::overrideCrmOrigin(const QUrl& origin) {
    originOverride() = origin;
}

QUrl crmOrigin() {
    if (originOverride()) {
        return *originOverride();
    }
    return QUrl(QString::fromUtf8(buildsettings::kCrmOrigin));
}

QUrl loginUrl() {
    return crmEndpoint(QStringLiteral("/login"));
}

bool isCrmOrigin(const QUrl& url) {
    const QUrl origin = crmOrigin();
    // The origin's scheme sets the default for both sides: with an https origin, an address
    // without a port equals one that names 443.
    const int defaultPort = origin.scheme() == QLatin1String("https") ? 443 : 80;
    return url.isValid() && url.scheme().compare(origin.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(origin.host(), Qt::CaseInsensitive) == 0 &&
           url.port(defaultPort) == origin.port(defaultPort);
}

QUrl crmEndpoint(const QString& path) {
    QUrl url = crmOrigin();
    url.setPath(path);
    return url;
}

} // namespace mivo

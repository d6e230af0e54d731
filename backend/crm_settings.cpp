#include "crm_settings.h"

#include "crm_origin.h"

#include <optional>

namespace mivo {
namespace {

std::optional<QUrl>& originOverride() {
    static std::optional<QUrl> origin;
    return origin;
}

int portOrDefault(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss")) {
        return url.port(443);
    }
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws")) {
        return url.port(80);
    }
    return url.port();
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

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.isValid() && b.isValid() && !a.host().isEmpty() &&
           a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           portOrDefault(a) == portOrDefault(b);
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

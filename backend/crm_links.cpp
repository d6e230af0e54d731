#include "crm_links.h"

#include "same_origin.h"

namespace mivo {
namespace {

// After "mivo-crm:", the text with its leading slashes gone: mivo-crm:leads/1,
// mivo-crm:/leads/1, mivo-crm://leads/1 and mivo-crm:///leads/1 all name /leads/1.
std::optional<QString> pathAfterScheme(const QString& link) {
    const QString prefix = QString::fromLatin1(kCrmLinkScheme) + QLatin1Char(':');
    if (!link.startsWith(prefix, Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    QString rest = link.mid(prefix.size());
    qsizetype slashes = 0;
    while (slashes < rest.size() && slashes < 3 && rest.at(slashes) == QLatin1Char('/')) {
        ++slashes;
    }
    return rest.mid(slashes);
}

} // namespace

std::optional<QUrl> crmPageForLink(const QString& link, const QUrl& origin) {
    const QString text = link.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QUrl page;
    if (const auto path = pathAfterScheme(text)) {
        // Taken as text, not parsed as a URL of its own: a host part would be lower-cased,
        // and the CRM's paths may not be.
        page = QUrl(origin.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                                    QUrl::StripTrailingSlash) +
                        QLatin1Char('/') + *path,
                    QUrl::StrictMode);
    } else {
        page = QUrl(text, QUrl::StrictMode);
    }
    // The mapped text could still carry a second authority ("//host" is a path here, but
    // "@host" or a backslash must not change where it goes): the parsed result decides.
    if (!page.isValid() || !sameOrigin(page, origin) || !page.userInfo().isEmpty()) {
        return std::nullopt;
    }
    // The origin as the CRM writes it (no ":443", no capitals), as every other page has it.
    page.setScheme(origin.scheme());
    page.setHost(origin.host());
    page.setPort(origin.port());
    return page;
}

} // namespace mivo

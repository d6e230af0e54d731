#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace mivo {

// The scheme of links that other programs hand over: mivo-crm://leads/4711 is the CRM's
// page /leads/4711.
inline constexpr char kCrmLinkScheme[] = "mivo-crm";

// The CRM page a link from outside leads to: a mivo-crm link, mapped onto `origin` with the
// same path, query and fragment, or a URL of `origin` itself. Nothing for any other text, so
// that a link from another program can never load a page of another origin.
std::optional<QUrl> crmPageForLink(const QString& link, const QUrl& origin);

} // namespace mivo

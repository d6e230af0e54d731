/*
 * Decides whether two URLs share scheme, host and effective port; path, query and user info play
 * no part.
 */
#include "same_origin.h"

namespace mivo {
namespace {

int portOrDefault(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss")) {
        // QUrl::port returns its argument when the URL names no port, so https without a port
        // equals https with 443.
        return url.port(443);
    }
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws")) {
        return url.port(80);
    }
    // Gives -1 for a missing port, so two such URLs still agree.
    return url.port();
}

} // namespace

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.isValid() && b.isValid() && !a.host().isEmpty() &&
           a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           portOrDefault(a) == portOrDefault(b);
}

} // namespace mivo

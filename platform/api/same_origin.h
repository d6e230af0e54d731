#pragma once

#include <QUrl>

namespace mivo {

// Same scheme and host, both compared without regard to case, and the same port, a missing
// port counting as the scheme's default. Invalid URLs have no origin and match nothing.
bool sameOrigin(const QUrl& a, const QUrl& b);

} // namespace mivo

/*
 * Builds the window icon from compiled-in PNG files, one for each of six sizes.
 */
#include "application_icon.h"

namespace mivo::engine {

QIcon builtInApplicationIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/mivo-crm-desktop/mivo_%1.png").arg(size),
                     QSize(size, size));
    }
    return icon;
}

} // namespace mivo::engine

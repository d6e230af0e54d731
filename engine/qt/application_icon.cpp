#include "application_icon.h"

namespace mivo::engine {

QIcon applicationIcon() {
    QIcon builtIn;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        builtIn.addFile(QStringLiteral(":/mivo-crm-desktop/mivo_%1.png").arg(size),
                        QSize(size, size));
    }
    return QIcon::fromTheme(QString::fromLatin1(kDesktopName), builtIn);
}

} // namespace mivo::engine

#include "app_assets.h"

// A resource in a static library is linked in only when something names it.
static void loadAssetResources() {
    Q_INIT_RESOURCE(mivo_assets);
}

namespace mivo {

const QImage& logoImage() {
    // A QImage, unlike a QPixmap, may outlive the application object.
    static const QImage logo = [] {
        loadAssetResources();
        return QImage(QStringLiteral(":/assets/mivo_logo.png"));
    }();
    return logo;
}

} // namespace mivo

#include "app_assets.h"

#include <future>
#include <mutex>

// A resource in a static library is linked in only when something names it.
static void loadAssetResources() {
    Q_INIT_RESOURCE(mivo_assets);
}

namespace mivo {
namespace {

std::shared_future<QImage>& logoDecoding() {
    static std::shared_future<QImage> decoding;
    return decoding;
}

} // namespace

void startDecodingLogo() {
    static std::once_flag started;
    std::call_once(started, [] {
        logoDecoding() = std::async(std::launch::async, [] {
                             loadAssetResources();
                             return QImage(QStringLiteral(":/assets/mivo_logo.png"));
                         }).share();
    });
}

const QImage& logoImage() {
    // A QImage, unlike a QPixmap, may outlive the application object.
    static const QImage logo = [] {
        startDecodingLogo();
        return logoDecoding().get();
    }();
    return logo;
}

} // namespace mivo

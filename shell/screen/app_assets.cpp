#include "app_assets.h"

#include <future>
#include <mutex>

// A resource in a static library is linked in only when something names it.
static void loadAssetResources() {
    Q_INIT_RESOURCE(mivo_assets);
}

namespace mivo {
namespace {

QImage decodeLogo() {
    loadAssetResources();
    return QImage(QStringLiteral(":/assets/mivo_logo.png"));
}

std::future<QImage>& startedDecoding() {
    static std::future<QImage> decoding;
    return decoding;
}

} // namespace

void startDecodingLogo() {
    static std::once_flag started;
    std::call_once(started,
                   [] { startedDecoding() = std::async(std::launch::async, decodeLogo); });
}

QImage logoImage() {
    if (startedDecoding().valid()) {
        return startedDecoding().get();
    }
    return decodeLogo();
}

} // namespace mivo

#include "first_paint_prefetch.h"

#include "app_assets.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

#include <future>
#include <mutex>

namespace mivo {
namespace {

void fillFontDatabase() {
    QFontDatabase::families();
    // The match of the application's font and its fallbacks, kept in the database.
    const QFont font = QGuiApplication::font();
    QFontDatabase::styles(font.family());
    QFontInfo(font).family();
}

} // namespace

void startFirstPaintPrefetch() {
    static std::once_flag started;
    static std::future<void> fonts;
    std::call_once(started, [] {
        startDecodingLogo();
        fonts = std::async(std::launch::async, fillFontDatabase);
    });
}

} // namespace mivo

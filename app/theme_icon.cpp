#include "theme_icon.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <QWebEnginePage>

#include <chrono>

namespace mivo {
namespace {

// Past the page's own requests after its load, the registration among them.
constexpr std::chrono::milliseconds kAfterLoad{500};

void adoptThemeIcon() {
    const QIcon icon = QIcon::fromTheme(QGuiApplication::desktopFileName());
    if (!icon.isNull() && !icon.availableSizes().isEmpty()) {
        QApplication::setWindowIcon(icon);
    }
}

} // namespace

void adoptThemeIconAfterFirstLoad(QWebEnginePage& page) {
    // A failed load ends the start too; the error panel shows then.
    QObject::connect(
        &page, &QWebEnginePage::loadFinished, qApp,
        [] { QTimer::singleShot(kAfterLoad, qApp, adoptThemeIcon); },
        Qt::SingleShotConnection);
}

} // namespace mivo

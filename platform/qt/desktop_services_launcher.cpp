/*
 * Hands the URL to Qt's desktop services and returns their answer.
 */
#include "desktop_services_launcher.h"

#include <QDesktopServices>

namespace mivo {

QCoro::Task<bool> DesktopServicesLauncher::launchExternally(const QUrl& uri) {
    co_return QDesktopServices::openUrl(uri);
}

} // namespace mivo

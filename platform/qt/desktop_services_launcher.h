/*
 * Declares the URL launcher that works through Qt's desktop services.
 */
#pragma once

#include "facilities.h"

namespace mivo {

class DesktopServicesLauncher final : public UrlLauncher {
public:
    QCoro::Task<bool> launchExternally(const QUrl& uri) override;
};

} // namespace mivo

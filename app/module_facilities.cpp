#include "module_facilities.h"

#include "facility_registration.h"
#include "proxy_login_dialog.h"
#include "web_engine_start.h"

#include "desktop_services_launcher.h"
#include "embedded_version_provider.h"
#include "network_http_client.h"
#include "proxy_credentials.h"
#include "qt_network_reachability.h"
#include "system_clock.h"
#include "system_platform_info.h"
#include "system_proxy.h"
#include "timer_ticker.h"
#include "xdg_directory_provider.h"

#include "logind_resume_watch.h"
#include "notification_service.h"
#include "screen_reader_presence.h"
#include "unity_launcher_entry.h"

#include <QDBusConnection>
#include <QGuiApplication>

namespace mivo {
namespace {

// Those that are QObjects go with the application, before the bus connections they use; the
// facility does not own them.
template <typename Interface, typename Object> std::shared_ptr<Interface> ownedByApplication(Object* made) {
    return std::shared_ptr<Interface>(made, [](Interface*) {});
}

Facilities buildFacilities() {
    // The dock first; the tray joins once the window is there.
    moduleBadgeDisplays()->add(ownedByApplication<AppBadgeDisplay>(new UnityLauncherEntry(
        QGuiApplication::desktopFileName(), &QDBusConnection::sessionBus, qApp)));
    // One login per proxy for the whole run, asked for in the window.
    auto proxyCredentials = std::make_shared<ProxyCredentials>();
    proxyCredentials->setPrompt(presentProxyLoginDialog);
    return Facilities{
        .versionProvider = nullptr,
        .directoryProvider = nullptr,
        .urlLauncher = nullptr,
        .platformInfo = std::make_shared<SystemPlatformInfo>(),
        .clock = std::make_shared<SystemClock>(),
        .httpClient = std::make_shared<NetworkHttpClient>(proxyCredentials),
        .appBadge = moduleBadgeDisplays(),
        .ticker = std::make_shared<TimerTicker>(),
        .networkReachability =
            ownedByApplication<NetworkReachability>(new QtNetworkReachability(qApp)),
        .resumeWatch = ownedByApplication<ResumeWatch>(
            new LogindResumeWatch(QDBusConnection::systemBus(), qApp)),
        .desktopNotifications = nullptr,
        .proxyLogins = proxyCredentials,
    };
}

} // namespace

const std::shared_ptr<AppBadgeDisplays>& moduleBadgeDisplays() {
    static const auto displays = std::make_shared<AppBadgeDisplays>();
    return displays;
}

Facilities& moduleFacilities() {
    static Facilities facilities = buildFacilities();
    return facilities;
}

void registerModuleFacilities() {
    // Before the first request of either kind.
    followSystemProxySettings();
    FacilityFactories factories{
        // The engine reads whether to build the pages' accessibility tree once, as its first
        // profile starts; the start's own preparation of the engine keeps this answer.
        .webView = [] { exposePagesToScreenReaders(screenReaderRunning); },
        .desktopNotifications =
            [] { return ownedByApplication<DesktopNotifications>(new NotificationService(qApp)); },
        .versionProvider = [] { return std::make_shared<EmbeddedVersionProvider>(); },
        .directoryProvider = [] { return std::make_shared<XdgDirectoryProvider>(); },
        .urlLauncher = [] { return std::make_shared<DesktopServicesLauncher>(); },
    };
    registerFacilities(factories, moduleFacilities());
}

} // namespace mivo

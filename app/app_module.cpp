#include "app_module_api.h"

#include "crm_web_view.h"
#include "desktop_crm_shell_state.h"
#include "facility_registration.h"
#include "mivo_crm_desktop_app.h"
#include "logind_resume_watch.h"
#include "network_http_client.h"
#include "qt_network_reachability.h"
#include "proxy_credentials.h"
#include "proxy_login_dialog.h"
#include "qt_window_manager.h"
#include "qt/timer_ticker.h"
#include "unity_launcher_entry.h"
#include "web_engine_start.h"
#include "window_setup.h"

#include "desktop_services_launcher.h"
#include "embedded_version_provider.h"
#include "system_platform_info.h"
#include "system_proxy.h"
#include "xdg_directory_provider.h"

#include <QGuiApplication>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#define MIVO_MODULE_EXPORT __attribute__((visibility("default")))

namespace mivo {
namespace {

// Goes with the application, before the bus connection it is registered on; the facility
// does not own it.
std::shared_ptr<AppBadgeDisplay> dockEntry() {
    auto* entry = new UnityLauncherEntry(QGuiApplication::desktopFileName(),
                                         &QDBusConnection::sessionBus, qApp);
    return std::shared_ptr<AppBadgeDisplay>(entry, [](AppBadgeDisplay*) {});
}

// Both go with the application, as the dock's entry does.
std::shared_ptr<NetworkReachability> networkReachability() {
    return std::shared_ptr<NetworkReachability>(new QtNetworkReachability(qApp),
                                                [](NetworkReachability*) {});
}

std::shared_ptr<ResumeWatch> resumeWatch() {
    return std::shared_ptr<ResumeWatch>(new LogindResumeWatch(QDBusConnection::systemBus(), qApp),
                                        [](ResumeWatch*) {});
}

// One login per proxy for the whole run, asked for in the window and shared by the page and
// the backend requests.
std::shared_ptr<ProxyCredentials> proxyCredentials() {
    static const auto credentials = [] {
        auto made = std::make_shared<ProxyCredentials>();
        made->setPrompt(presentProxyLoginDialog);
        return made;
    }();
    return credentials;
}

// The module lives as long as the process; so do its facilities and window manager.
Facilities& moduleFacilities() {
    static Facilities facilities{
        .versionProvider = nullptr,
        .directoryProvider = nullptr,
        .urlLauncher = nullptr,
        .platformInfo = std::make_shared<SystemPlatformInfo>(),
        .clock = std::make_shared<SystemClock>(),
        .httpClient = std::make_shared<NetworkHttpClient>(proxyCredentials()),
        .appBadge = dockEntry(),
        .ticker = std::make_shared<TimerTicker>(),
        .networkReachability = networkReachability(),
        .resumeWatch = resumeWatch(),
    };
    return facilities;
}

// The root once it exists; a link that comes before waits for it.
QPointer<MivoCrmDesktopApp>& moduleRoot() {
    static QPointer<MivoCrmDesktopApp> root;
    return root;
}

std::optional<QString>& linkBeforeRoot() {
    static std::optional<QString> link;
    return link;
}

std::unique_ptr<QtWindowManager>& moduleWindowManager() {
    static std::unique_ptr<QtWindowManager> windowManager;
    return windowManager;
}

QCoro::Task<> startApplication(MivoEngineContext context) {
    if (context.startLink) {
        linkBeforeRoot() = QString::fromUtf8(context.startLink);
    }
    auto& windowManager = moduleWindowManager();
    windowManager = std::make_unique<QtWindowManager>(context.window);
    co_await windowManager->ensureInitialized();

    std::optional<std::filesystem::path> storage;
    if (auto directories = moduleFacilities().directoryProvider) {
        storage = directories->applicationSupportFolder();
    }
    // Before the root, whose web view starts the engine with its first profile.
    const PreparedWebEngine engine = prepareWebEngine(storage);
    auto* root = new MivoCrmDesktopApp(
        moduleFacilities(),
        [engine](DesktopCrmShellState& state) -> QWidget* {
            // Before the view: its first page is then the link's, not the login page.
            if (auto link = std::exchange(linkBeforeRoot(), std::nullopt)) {
                state.openLink(*link);
            }
            return new CrmWebView(state, engine, webViewUserAgent(state.packageInfo()),
                                  proxyCredentials());
        },
        context.view);
    auto* layout = new QVBoxLayout(context.view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    moduleRoot() = root;
    if (auto link = std::exchange(linkBeforeRoot(), std::nullopt)) {
        root->state().openLink(*link);
    }
    // Started after the root, whose web view has sent the page request by now: Qt's window
    // answers at once, so started first the setup would run whole before the request.
    // Not awaited: the first frames are drawn while the window is being set up.
    runWindowSetup(*windowManager);
}

} // namespace
} // namespace mivo

extern "C" MIVO_MODULE_EXPORT void mivo_app_register_facilities() {
    using namespace mivo;
    // Before the first request of either kind.
    followSystemProxySettings();
    FacilityFactories factories{
        // Qt WebEngine needs no registration: the screen creates the web view when it is
        // first drawn.
        .webView = [] {},
        // Nothing to register: the web view's profile hands page notifications to the
        // desktop's notification service itself.
        .desktopNotifications = [] {},
        .versionProvider = [] { return std::make_shared<EmbeddedVersionProvider>(); },
        .directoryProvider = [] { return std::make_shared<XdgDirectoryProvider>(); },
        .urlLauncher = [] { return std::make_shared<DesktopServicesLauncher>(); },
    };
    registerFacilities(factories, moduleFacilities());
}

extern "C" MIVO_MODULE_EXPORT void mivo_app_main(const MivoEngineContext* context) {
    if (!context || !context->view || !context->window) {
        return;
    }
    mivo::startApplication(*context);
}

extern "C" MIVO_MODULE_EXPORT void mivo_app_open_link(const char* link) {
    if (!link) {
        return;
    }
    const auto text = QString::fromUtf8(link);
    if (auto* root = mivo::moduleRoot().data()) {
        root->state().openLink(text);
    } else {
        mivo::linkBeforeRoot() = text;
    }
}

#include "app_module_api.h"

#include "app_assets.h"
#include "crash_loop.h"
#include "crm_profile.h"
#include "crm_web_view.h"
#include "desktop_crm_shell_state.h"
#include "mivo_crm_desktop_app.h"
#include "module_facilities.h"
#include "qt_window_manager.h"
#include "screen_reader_presence.h"
#include "start_in_tray.h"
#include "start_timeline.h"
#include "theme_icon.h"
#include "tray_presence.h"
#include "web_engine_start.h"
#include "window_memory.h"
#include "window_setup.h"

#include <QPointer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QVBoxLayout>
#include <QWidget>

#include <string>
#include <vector>

#define MIVO_MODULE_EXPORT __attribute__((visibility("default")))

namespace mivo {
namespace {

// The root once it exists; a link that comes before waits for it.
QPointer<MivoCrmDesktopApp>& moduleRoot() {
    static QPointer<MivoCrmDesktopApp> root;
    return root;
}

std::optional<QString>& linkBeforeRoot() {
    static std::optional<QString> link;
    return link;
}

std::shared_ptr<QtWindowManager>& moduleWindowManager() {
    static std::shared_ptr<QtWindowManager> windowManager;
    return windowManager;
}

// The engine's texts live only during the entry point's call.
std::optional<PreviousRun> uncleanEndOf(const MivoPreviousRun* run) {
    if (!run) {
        return std::nullopt;
    }
    PreviousRun end{.startedAt = std::nullopt,
                   .endedBy = run->endedBy ? run->endedBy : "unknown",
                   .backtrace = {}};
    if (run->startedAtMicroseconds != 0) {
        end.startedAt = std::chrono::system_clock::time_point(
            std::chrono::microseconds(run->startedAtMicroseconds));
    }
    for (int i = 0; i < run->backtraceLineCount; ++i) {
        end.backtrace.emplace_back(run->backtraceLines[i]);
    }
    end.shortEndsInARow = run->shortEndsInARow;
    return end;
}

QCoro::Task<> startApplication(MivoEngineContext context,
                               std::optional<PreviousRun> uncleanEnd) {
    if (context.startLink) {
        linkBeforeRoot() = QString::fromUtf8(context.startLink);
    }
    auto& windowManager = moduleWindowManager();
    windowManager = std::make_shared<QtWindowManager>(context.window);
    co_await windowManager->ensureInitialized();
    markStartStep("window manager ready");

    std::optional<std::filesystem::path> storage;
    if (auto directories = moduleFacilities().directoryProvider) {
        storage = directories->applicationSupportFolder();
    }
    // Before the first profile: a crash loop may come of something the engine keeps.
    std::optional<std::vector<std::string>> clearedCaches;
    if (uncleanEnd && uncleanEnd->shortEndsInARow >= kCrashLoopRuns && storage) {
        clearedCaches = clearCrmProfileCaches(*storage);
    }
    // Before the root, whose web view starts the engine with its first profile.
    markStartStep("storage folder found");
    const PreparedWebEngine engine = prepareWebEngine(storage, screenReaderRunning);
    markStartStep("web engine prepared");
    auto* root = new MivoCrmDesktopApp(
        moduleFacilities(),
        [engine, windowManager = windowManager,
         uncleanEnd, clearedCaches](DesktopCrmShellState& state) -> QWidget* {
            // Before the view, whose first load is this run's first record.
            if (uncleanEnd) {
                state.tellOfUncleanEnd(*uncleanEnd, clearedCaches);
            }
            // Before the view: its first page is then the link's, not the login page.
            if (auto link = std::exchange(linkBeforeRoot(), std::nullopt)) {
                state.openLink(*link);
            }
            const Facilities& facilities = moduleFacilities();
            auto* view = new CrmWebView(state, engine, webViewUserAgent(state.packageInfo()),
                                        {facilities.proxyLogins, facilities.desktopNotifications,
                                         windowManager});
            adoptThemeIconAfterFirstLoad(*view->page());
            // A failed load, the server's error statuses included, is what the error panel
            // shows for; the watches bring such a page back.
            QObject::connect(view->page(), &QWebEnginePage::loadingChanged, view,
                             [](const QWebEngineLoadingInfo& info) {
                                 if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
                                     makeWatchesForPageFailure();
                                 }
                             });
            return view;
        },
        context.view);
    auto* layout = new QVBoxLayout(context.view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    moduleRoot() = root;
    if (auto link = std::exchange(linkBeforeRoot(), std::nullopt)) {
        root->state().openLink(*link);
    }
    markStartStep("root made");
    // Started after the root, whose web view has started the page's load: Qt's window answers
    // at once, so started first the setup would run whole before the load.
    // Not awaited: the first frames are drawn while the window is being set up.
    const std::vector<std::string> arguments(context.arguments,
                                             context.arguments + context.argumentCount);
    // Before the state kept at close, whose filter must see a close before the tray hides it.
    const bool hidden = offerTray(*context.window, *windowManager, storage, root->state(),
                                  *moduleBadgeDisplays(), isStartInTray(arguments));
    runWindowSetup(*windowManager, storedWindowState(storage, root->state()), !hidden);
    markStartStep("window setup run");
    if (storage) {
        keepWindowStateAtClose(*context.window, *windowManager, *storage);
    }
}

} // namespace
} // namespace mivo

extern "C" MIVO_MODULE_EXPORT void mivo_app_register_facilities() {
    // The header's first paint, which comes after the page's load has begun, needs the logo:
    // it decodes on a thread of its own while the web engine starts.
    mivo::startDecodingLogo();
    mivo::registerModuleFacilities();
}

extern "C" MIVO_MODULE_EXPORT void mivo_app_main(const MivoEngineContext* context) {
    if (!context || !context->view || !context->window) {
        return;
    }
    mivo::startApplication(*context, mivo::uncleanEndOf(context->previousRun));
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

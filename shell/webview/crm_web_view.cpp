#include "crm_web_view.h"

#include "app_badge_messages.h"
#include "context_menu.h"
#include "crm_profile.h"
#include "crm_settings.h"
#include "crm_web_page.h"
#include "desktop_crm_shell_state.h"
#include "download_ends.h"
#include "download_handler.h"
#include "download_messages.h"
#include "host_bridge.h"
#include "notification_presenter.h"
#include "page_proxy_login.h"
#include "page_shortcuts.h"
#include "personal_dictionary.h"
#include "personal_dictionary_builder.h"
#include "print_handler.h"
#include "spell_check.h"
#include "start_timeline.h"
#include "start_timeline_watch.h"
#include "web_engine_start.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoroSignal>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <cmath>
#include <utility>

namespace mivo {

QString webViewUserAgent(const std::optional<AppVersionInfo>& packageInfo) {
    return QStringLiteral("MivoCRMDesktop/") +
           (packageInfo ? QString::fromStdString(packageInfo->version) : QStringLiteral("1.0"));
}

namespace {

// Long enough for the engine to report a cancelled download's end, short enough for an exit.
constexpr std::chrono::milliseconds kDownloadEndBound{2000};

// Carries one script evaluation's answer from the engine's callback to the waiting step.
class ScriptWaiter : public QObject {
    Q_OBJECT
public:
    std::optional<QVariant> answer;
Q_SIGNALS:
    void finished();
};

// A JavaScript completion value as JSON; whole numbers become integers.
nlohmann::ordered_json jsonFromScriptValue(const QVariant& value) {
    using Json = nlohmann::ordered_json;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr: return nullptr;
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong: return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong: return value.toULongLong();
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9.0e15) {
            return static_cast<long long>(number);
        }
        return std::isfinite(number) ? Json(number) : Json(nullptr);
    }
    case QMetaType::QString: return value.toString().toStdString();
    case QMetaType::QVariantList: {
        Json list = Json::array();
        for (const auto& element : value.toList()) list.push_back(jsonFromScriptValue(element));
        return list;
    }
    case QMetaType::QVariantMap: {
        Json map = Json::object();
        const auto entries = value.toMap();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            map[it.key().toStdString()] = jsonFromScriptValue(it.value());
        }
        return map;
    }
    default: return value.toString().toStdString();
    }
}

void installAppBadgeScript(QWebEnginePage& page) {
    QWebEngineScript script;
    script.setName(QStringLiteral("mivo-app-badge"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(appBadgeScript(crmOrigin()));
    page.scripts().insert(script);
}

} // namespace

CrmWebView::CrmWebView(DesktopCrmShellState& state, const PreparedWebEngine& engine,
                       const QString& userAgent, WebViewServices services, QWidget* parent)
    : QWebEngineView(parent), m_state(state), m_dictionaryFolder(engine.dictionaryFolder()) {
    markStartStep("web view made");
    m_profile = makeCrmProfile(engine, userAgent, this);
    markStartStep("profile made");
    if (engine.storageFolder()) {
        m_profileStoragePath = m_profile->persistentStoragePath();
    }
    installProfileFeatures(std::move(services.notifications), std::move(services.windowManager));
    makePage(std::move(services.proxyLogins));
    installViewFeatures(engine.storageFolder());
    enableSpellCheckAfterStart();
    markStartStep("page made");

    state.handleWebViewCreated(this);
    watchFirstPageForTimeline(*this);
    load(state.takeStartPage());
    markStartStep("first page load started");
}

void CrmWebView::installProfileFeatures(std::shared_ptr<DesktopNotifications> notifications,
                                        std::shared_ptr<WindowManager> windowManager) {
    new NotificationPresenter(*m_profile, *this, std::move(notifications),
                              std::move(windowManager));
    m_downloadEnds = new DownloadEnds(*m_profile);
    // At the end of the run the wait comes while everything is still whole: events run during
    // it, and in the destructor they could reach widgets half torn down.
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [this] { m_downloadEnds->cancelAndAwait(kDownloadEndBound); });
    // Watching first: the save dialog decides (and may cancel) inside the same signal.
    installDownloadMessages(*m_profile, m_state);
    installDownloadHandler(*m_profile, this);
}

void CrmWebView::makePage(std::shared_ptr<ProxyLogins> proxyLogins) {
    m_page = new CrmWebPage(m_profile, m_state, this);
    m_page->setBackgroundColor(Qt::white);
    if (proxyLogins) {
        installProxyLogin(*m_page, std::move(proxyLogins));
    }
    m_bridge = new HostBridge(this);
    m_bridge->install(*m_page);
    installAppBadgeScript(*m_page);
    setPage(m_page);
}

void CrmWebView::installViewFeatures(const std::optional<std::filesystem::path>& storageFolder) {
    setContextMenuPolicy(Qt::DefaultContextMenu);
    installPrintHandler(*this);
    new PageShortcuts(*this, m_state, storageFolder);
}

void CrmWebView::enableSpellCheckAfterStart() {
    if (!m_dictionaryFolder) {
        return;
    }
    // The window's showing gives the page the keyboard focus at once; the first key typed
    // into it is what cannot wait for the load's end.
    class FirstKey final : public QObject {
    public:
        explicit FirstKey(CrmWebView& view) : QObject(&view), m_view(view) {
            qApp->installEventFilter(this);
            connect(view.m_page, &QWebEnginePage::loadFinished, this, [this] { enable(); });
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
                (watched == &m_view || m_view.isAncestorOf(static_cast<QWidget*>(watched)))) {
                enable();
            }
            return false;
        }

    private:
        void enable() {
            if (std::exchange(m_enabled, true)) {
                return;
            }
            enableSpellCheck(*m_view.m_profile, *m_view.m_dictionaryFolder);
            markStartStep("spell check languages set");
            qApp->removeEventFilter(this);
            deleteLater();
        }
        CrmWebView& m_view;
        bool m_enabled = false;
    };
    new FirstKey(*this);
}

void CrmWebView::contextMenuEvent(QContextMenuEvent* event) {
    showContextMenu(
        *this, m_state, [this](const QString& word) { addToPersonalDictionary(word); },
        event->globalPos());
}

void CrmWebView::addToPersonalDictionary(const QString& word) {
    if (!m_profileStoragePath) {
        return;
    }
    // The engine reads the list when the profile next starts; the dictionary made of it
    // takes the word now, where Qt's converter is installed.
    PersonalDictionary dictionary(*m_profileStoragePath);
    if (!dictionary.add(word) || !m_dictionaryFolder) {
        return;
    }
    buildPersonalDictionary(
        dictionary.words(), *m_dictionaryFolder,
        [this](bool built) {
            if (built) {
                reloadSpellCheck(*m_profile, *m_dictionaryFolder);
            }
        },
        this);
}

CrmWebView::~CrmWebView() {
    // Neither page nor profile may go while a download still winds up: the engine may crash.
    // Nothing is left to wait for here once the application has said it is about to quit.
    m_downloadEnds->cancelAndAwait(kDownloadEndBound);
    // The page must go before its profile.
    setPage(nullptr);
    delete m_page;
}

QCoro::Task<> CrmWebView::loadRequest(const QUrl& url) {
    load(url);
    m_page->watchRendererStart();
    co_return;
}

QCoro::Task<> CrmWebView::reloadPage() {
    reload();
    m_page->watchRendererStart();
    co_return;
}

QCoro::Task<nlohmann::ordered_json> CrmWebView::evaluateScript(const QString& script) {
    if (!m_page) {
        throw WebViewError("the web view is gone");
    }
    // The engine answers on a later turn of the event loop, or never when the page goes
    // away first; the page's destruction then ends the wait as a failure.
    auto waiter = std::make_unique<ScriptWaiter>();
    QPointer<ScriptWaiter> target(waiter.get());
    connect(m_page, &QObject::destroyed, waiter.get(), &ScriptWaiter::finished);
    m_page->runJavaScript(script, QWebEngineScript::MainWorld, [target](const QVariant& value) {
        if (target) {
            target->answer = value;
            Q_EMIT target->finished();
        }
    });
    co_await qCoro(waiter.get(), &ScriptWaiter::finished);
    if (!waiter->answer) {
        throw WebViewError("the page went away before the script finished");
    }
    co_return jsonFromScriptValue(*waiter->answer);
}

void CrmWebView::addScriptHandler(const QString& name, ScriptHandler handler) {
    m_bridge->addHandler(name, std::move(handler));
}

void CrmWebView::setDroppedCallsHandler(DroppedCallsHandler handler) {
    m_bridge->setDroppedCallsHandler(std::move(handler));
}

QUrl CrmWebView::currentPageUrl() const {
    return m_page ? m_page->url() : QUrl();
}

} // namespace mivo

#include "crm_web_view.moc"

#include "crm_web_view.h"

#include "app_badge_messages.h"
#include "crm_settings.h"
#include "context_menu.h"
#include "crm_web_page.h"
#include "desktop_crm_shell_state.h"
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

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QCoroSignal>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include <cmath>
#include <vector>

namespace mivo {

QString webViewUserAgent(const std::optional<AppVersionInfo>& packageInfo) {
    return QStringLiteral("MivoCRMDesktop/") +
           (packageInfo ? QString::fromStdString(packageInfo->version) : QStringLiteral("1.0"));
}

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

namespace {

void installAppBadgeScript(QWebEnginePage& page) {
    QWebEngineScript script;
    script.setName(QStringLiteral("mivo-app-badge"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(appBadgeScript(crmOrigin()));
    page.scripts().insert(script);
}

// Qt WebEngine writes its preferences below the application's data location as it stands
// when the profile is made, before any storage path of ours applies. While one is made, that
// location is the program's own folder, so nothing lands beside it.
class DataLocationWithin {
public:
    explicit DataLocationWithin(const std::filesystem::path& folder)
        : m_organization(QCoreApplication::organizationName()),
          m_application(QCoreApplication::applicationName()) {
        const std::filesystem::path base =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
        const auto relative = folder.lexically_relative(base);
        const std::vector<std::filesystem::path> parts(relative.begin(), relative.end());
        if (base.empty() || parts.empty() || parts.size() > 2 || parts.front() == "..") {
            return;
        }
        QCoreApplication::setOrganizationName(
            parts.size() == 2 ? QString::fromStdString(parts[0].string()) : QString());
        QCoreApplication::setApplicationName(QString::fromStdString(parts.back().string()));
    }
    ~DataLocationWithin() {
        QCoreApplication::setOrganizationName(m_organization);
        QCoreApplication::setApplicationName(m_application);
    }
    DataLocationWithin(const DataLocationWithin&) = delete;
    DataLocationWithin& operator=(const DataLocationWithin&) = delete;

private:
    QString m_organization;
    QString m_application;
};

} // namespace

CrmWebView::CrmWebView(DesktopCrmShellState& state, const QString& userAgent,
                       const std::optional<std::filesystem::path>& storageFolder,
                       WebViewServices services, QWidget* parent)
    : QWebEngineView(parent), m_state(state) {
    // Before the first profile: the engine takes the dictionaries' folder as it starts.
    std::optional<QString> ownDictionaries;
    if (storageFolder) {
        ownDictionaries =
            QString::fromStdString((*storageFolder / "webview" / "dictionaries").string());
    }
    m_dictionaryFolder = dictionaryFolderOfRun(ownDictionaries);
    if (storageFolder) {
        // A named profile keeps cookies, cache and DOM storage across runs.
        {
            const DataLocationWithin ownFolder(*storageFolder);
            m_profile = new QWebEngineProfile(QStringLiteral("crm"), this);
        }
        const auto root = QString::fromStdString((*storageFolder / "webview").string());
        m_profile->setPersistentStoragePath(root + QStringLiteral("/storage"));
        m_profileStoragePath = m_profile->persistentStoragePath();
        m_profile->setCachePath(root + QStringLiteral("/cache"));
        m_profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    } else {
        m_profile = new QWebEngineProfile(this);
    }
    m_profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    m_profile->setHttpUserAgent(userAgent);
    if (m_dictionaryFolder) {
        enableSpellCheck(*m_profile, *m_dictionaryFolder);
    }
    new NotificationPresenter(*m_profile, *this, std::move(services.notifications));
    // Watching first: the save dialog decides (and may cancel) inside the same signal.
    installDownloadMessages(*m_profile, state);
    installDownloadHandler(*m_profile, this);

    auto* settings = m_profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, true);
    // A file or link dropped where the page takes no drop would otherwise replace the CRM
    // with it; upload fields and the page's own drop zones still receive their drops.
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    // Without this, clicked links of unknown schemes go to the system before the page policy
    // is asked.
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);

    m_page = new CrmWebPage(m_profile, state, this);
    m_page->setBackgroundColor(Qt::white);
    if (services.proxyLogins) {
        installProxyLogin(*m_page, std::move(services.proxyLogins));
    }
    m_bridge = new HostBridge(this);
    m_bridge->install(*m_page);
    setPage(m_page);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    installPrintHandler(*this);
    new PageShortcuts(*this, state);

    installAppBadgeScript(*m_page);

    state.handleWebViewCreated(this);
    load(state.takeStartPage());
}

void CrmWebView::contextMenuEvent(QContextMenuEvent* event) {
    const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
    if (!request || !m_page) {
        return;
    }
    const ContextMenuFacts facts = contextMenuFacts(*request, *m_page, crmOrigin());
    QMenu* menu = makeContextMenu(
        contextMenuEntries(facts),
        [this, facts](const ContextMenuEntry& entry) { runContextMenuEntry(entry, facts); }, this);
    menu->popup(event->globalPos());
}

void CrmWebView::runContextMenuEntry(const ContextMenuEntry& entry,
                                     const ContextMenuFacts& facts) {
    const auto trigger = [this](QWebEnginePage::WebAction action) {
        if (m_page) {
            m_page->triggerAction(action);
        }
    };
    switch (entry.action) {
    case ContextMenuAction::ReplaceMisspelling:
        if (m_page) {
            m_page->replaceMisspelledWord(entry.replacement);
        }
        return;
    case ContextMenuAction::AddToDictionary:
        addToPersonalDictionary(facts.misspelledWord);
        return;
    case ContextMenuAction::Undo: return trigger(QWebEnginePage::Undo);
    case ContextMenuAction::Redo: return trigger(QWebEnginePage::Redo);
    case ContextMenuAction::Cut: return trigger(QWebEnginePage::Cut);
    case ContextMenuAction::Copy: return trigger(QWebEnginePage::Copy);
    case ContextMenuAction::Paste: return trigger(QWebEnginePage::Paste);
    case ContextMenuAction::PasteAsPlainText: return trigger(QWebEnginePage::PasteAndMatchStyle);
    case ContextMenuAction::SelectAll: return trigger(QWebEnginePage::SelectAll);
    case ContextMenuAction::CopyLinkAddress:
        QGuiApplication::clipboard()->setText(facts.linkUrl.toString(QUrl::FullyEncoded));
        return;
    case ContextMenuAction::OpenLinkInBrowser:
        m_state.openExternal(facts.linkUrl);
        return;
    case ContextMenuAction::SearchWeb:
        m_state.openExternal(webSearchUrl(facts.selectedText));
        return;
    case ContextMenuAction::CopyImage: return trigger(QWebEnginePage::CopyImageToClipboard);
    case ContextMenuAction::Back: return trigger(QWebEnginePage::Back);
    case ContextMenuAction::Forward: return trigger(QWebEnginePage::Forward);
    case ContextMenuAction::Reload:
        // What "Refresh" does.
        m_state.reload();
        return;
    case ContextMenuAction::Separator: return;
    }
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

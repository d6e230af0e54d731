#pragma once

#include "app_version_info.h"
#include "context_menu_entries.h"
#include "desktop_notifications.h"
#include "proxy_login.h"
#include "web_view_handle.h"
#include "window_manager.h"

#include <QWebEngineView>

#include <filesystem>
#include <memory>
#include <optional>

class QWebEngineProfile;

namespace mivo {

class CrmWebPage;
class DesktopCrmShellState;
class DownloadEnds;
class HostBridge;
class PreparedWebEngine;

// What the view takes from the platform; any of it may be missing.
struct WebViewServices {
    // Answers a proxy's login requests; without it they are cancelled.
    std::shared_ptr<ProxyLogins> proxyLogins;
    // Shows the CRM's page notifications on the desktop; without it none show.
    std::shared_ptr<DesktopNotifications> notifications;
    // The window the view is in, brought forward by a click on a notification; without it the
    // window stays where it is.
    std::shared_ptr<WindowManager> windowManager;
};

// The one embedded browser of the shell, and the handle the controller drives it through.
class CrmWebView final : public QWebEngineView, public WebViewHandle {
    Q_OBJECT
public:
    // Creates the view with the shell's settings on a profile of the prepared engine, reports
    // it to the controller, and starts the plain GET of the login page.
    CrmWebView(DesktopCrmShellState& state, const PreparedWebEngine& engine,
               const QString& userAgent, WebViewServices services = {},
               QWidget* parent = nullptr);
    ~CrmWebView() override;

    QCoro::Task<> loadRequest(const QUrl& url) override;
    QCoro::Task<> reloadPage() override;
    QCoro::Task<nlohmann::ordered_json> evaluateScript(const QString& script) override;
    void addScriptHandler(const QString& name, ScriptHandler handler) override;
    void setDroppedCallsHandler(DroppedCallsHandler handler) override;
    QUrl currentPageUrl() const override;

protected:
    // The shell's own menu in place of the engine's, for the spot the engine asked about.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The profile's page notifications and downloads.
    void installProfileFeatures(std::shared_ptr<DesktopNotifications> notifications,
                                std::shared_ptr<WindowManager> windowManager);
    // The page with its proxy login, the host bridge and the app badge's script.
    void makePage(std::shared_ptr<ProxyLogins> proxyLogins);
    // The context menu, printing and the shortcuts.
    // `storageFolder`: the program's own folder, where the zoom level is kept, if any.
    void installViewFeatures(const std::optional<std::filesystem::path>& storageFolder);
    void addToPersonalDictionary(const QString& word);
    // Choosing the languages loads the dictionaries, which the first page does not need: they
    // are chosen once it has loaded, or before when the page gets the keyboard.
    void enableSpellCheckAfterStart();

    DesktopCrmShellState& m_state;
    std::optional<QString> m_profileStoragePath;
    std::optional<QString> m_dictionaryFolder;
    QWebEngineProfile* m_profile = nullptr;
    DownloadEnds* m_downloadEnds = nullptr;
    CrmWebPage* m_page = nullptr;
    HostBridge* m_bridge = nullptr;
};

// The user-agent string: the product and the version known when the view is created.
QString webViewUserAgent(const std::optional<AppVersionInfo>& packageInfo);

} // namespace mivo

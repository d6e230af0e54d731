#pragma once

#include <QWebEnginePage>

namespace mivo {

class DesktopCrmShellState;

// The page of the one web view: applies the page policy and hands the main frame's load
// events to the controller. Loads that the policy cancelled never reach it.
class CrmWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    CrmWebPage(QWebEngineProfile* profile, DesktopCrmShellState& state,
               QObject* parent = nullptr);

    // After a load or reload was asked for: an engine whose helpers are gone takes the request,
    // starts no renderer and loads nothing, and says nothing of it. That silence is told to
    // the controller as a loss.
    void watchRendererStart();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // The page's questions, and the engine's own before a page with unsaved changes is
    // replaced, are asked in the window's own form; each returns once the user answered.
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message,
                          const QString& defaultValue, QString* result) override;

private:
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void onRenderProcessTerminated(RenderProcessTerminationStatus status, int exitCode);
    void onFeaturePermissionRequested(const QUrl& origin, Feature feature);

    DesktopCrmShellState& m_state;
    bool m_inForeignLoad = false;
    // The loss of the renderer was told during the load under way.
    bool m_processLossTold = false;
    // A load or reload was asked for and the engine has said nothing since.
    bool m_awaitingLoadEvent = false;
};

// Schemes the engine shows itself; anything else would be handed to the operating system.
bool isWebViewScheme(const QString& scheme);

QString permissionResourceName(QWebEnginePage::Feature feature);

// How the page's renderer process ended, in words for the error panel and the record.
QString renderProcessEnd(QWebEnginePage::RenderProcessTerminationStatus status);

} // namespace mivo

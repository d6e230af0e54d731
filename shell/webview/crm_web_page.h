#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWebEnginePage>

#include <functional>

namespace mivo {

class DesktopCrmShellState;

// The page of the one web view: applies the page policy and hands the main frame's load
// events to the controller. Loads that the policy cancelled never reach it.
class CrmWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    CrmWebPage(QWebEngineProfile* profile, DesktopCrmShellState& controller,
               QObject* parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void onRenderProcessTerminated(RenderProcessTerminationStatus status, int exitCode);
    void onFeaturePermissionRequested(const QUrl& origin, Feature feature);
    bool isCancelledLoad(const QUrl& url) const;

    DesktopCrmShellState& m_controller;
    // URLs whose navigation was cancelled; the engine still reports a start and a stop for
    // them, which must not reach the controller.
    QSet<QUrl> m_cancelledUrls;
};

// Schemes the engine shows itself; anything else would be handed to the operating system.
bool isWebViewScheme(const QString& scheme);

QString permissionResourceName(QWebEnginePage::Feature feature);

} // namespace mivo

#include "crm_web_page.h"

#include "desktop_crm_shell_state.h"
#include "page_question_dialog.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <utility>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>

namespace mivo {

namespace {

// Qt WebEngine 6 asks before a page with a beforeunload handler is replaced through
// javaScriptConfirm, with this text of its own; a page cannot tell its own confirm from it.
bool isLeaveQuestion(const QString& message) {
    return message == QCoreApplication::translate("QWebEnginePage",
                                                  "Are you sure you want to leave this page? "
                                                  "Changes that you made may not be saved.");
}

} // namespace

bool isWebViewScheme(const QString& scheme) {
    static const QSet<QString> schemes{
        QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("about"),
        QStringLiteral("data"), QStringLiteral("blob"),  QStringLiteral("file"),
        QStringLiteral("javascript"), QStringLiteral("view-source")};
    return schemes.contains(scheme.toLower());
}

QString permissionResourceName(QWebEnginePage::Feature feature) {
    switch (feature) {
    case QWebEnginePage::Notifications: return QStringLiteral("notifications");
    case QWebEnginePage::Geolocation: return QStringLiteral("geolocation");
    case QWebEnginePage::MediaAudioCapture: return QStringLiteral("microphone");
    case QWebEnginePage::MediaVideoCapture: return QStringLiteral("camera");
    case QWebEnginePage::MediaAudioVideoCapture: return QStringLiteral("camera+microphone");
    case QWebEnginePage::MouseLock: return QStringLiteral("mouse_lock");
    case QWebEnginePage::DesktopVideoCapture: return QStringLiteral("desktop_video_capture");
    case QWebEnginePage::DesktopAudioVideoCapture:
        return QStringLiteral("desktop_audio_video_capture");
    }
    return QStringLiteral("unknown");
}

CrmWebPage::CrmWebPage(QWebEngineProfile* profile, DesktopCrmShellState& state,
                       QObject* parent)
    : QWebEnginePage(profile, parent), m_state(state) {
    connect(this, &QWebEnginePage::loadingChanged, this, &CrmWebPage::onLoadingChanged);
    connect(this, &QWebEnginePage::loadProgress, this, [this](int percent) {
        if (!m_inForeignLoad) {
            m_state.handleProgress(percent);
        }
    });
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            &CrmWebPage::onRenderProcessTerminated);
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            &CrmWebPage::onFeaturePermissionRequested);
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) {
                const QUrl url = request.requestedUrl();
                m_state.handleNewWindowRequest(url.isEmpty() ? std::nullopt
                                                                  : std::optional<QUrl>(url));
            });
}

bool CrmWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    if (DesktopCrmShellState::shouldOpenExternally(url)) {
        // The engine needs its answer now; the launch itself goes on without it.
        m_state.handleNavigationRequest(url);
        return false;
    }
    // Never handed to the system: only the known external schemes leave the web view.
    return isWebViewScheme(url.scheme());
}

// The engine wants each answer before the call returns, so askPageNow runs the event loop
// while the form is open. Qt 6.4 offers the widget page no way to answer later.
void CrmWebPage::javaScriptAlert(const QUrl&, const QString& message) {
    askPageNow({PageQuestionKind::Alert, message, {}});
}

bool CrmWebPage::javaScriptConfirm(const QUrl&, const QString& message) {
    if (!isLeaveQuestion(message)) {
        const auto answer = askPageNow({PageQuestionKind::Confirm, message, {}});
        return answer && answer->accepted;
    }
    QPointer<CrmWebPage> self(this);
    const auto answer = askPageNow({PageQuestionKind::Leave, {}, {}});
    // Without a window to ask in there is nothing to stay on.
    const bool leave = !answer || answer->accepted;
    if (!leave && self) {
        m_state.handleStayedOnPage();
    }
    return leave;
}

bool CrmWebPage::javaScriptPrompt(const QUrl&, const QString& message,
                                  const QString& defaultValue, QString* result) {
    const auto answer = askPageNow({PageQuestionKind::Prompt, message, defaultValue});
    if (!answer || !answer->accepted) {
        return false;
    }
    *result = answer->text;
    return true;
}

void CrmWebPage::onLoadingChanged(const QWebEngineLoadingInfo& info) {
    const QUrl url = info.url();
    // The engine reports a start, progress and a stop for a link it will not load (tel: and
    // the like) even when the navigation is refused; the page stays, so none of it counts.
    if (!url.isEmpty() && !isWebViewScheme(url.scheme())) {
        m_inForeignLoad = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
        return;
    }
    m_inForeignLoad = false;
    m_awaitingLoadEvent = false;
    const std::optional<QUrl> reported = url.isEmpty() ? std::nullopt : std::optional<QUrl>(url);
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_processLossTold = false;
        m_state.handleLoadStarted(reported);
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        // A page that stopped its own load is on screen and usable; a download or an answer
        // without content left the previous page where it was.
        if (reported && *reported == this->url()) {
            m_state.handleLoadFinished(reported);
        } else {
            m_state.handleLoadStopped(reported);
        }
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_state.handleLoadFinished(reported);
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
            m_state.handleHttpError({reported, true}, info.errorCode());
            // The server's error page is shown and finished like any other page.
            m_state.handleLoadFinished(reported);
        } else if (!info.errorString().isEmpty()) {
            m_state.handlePageError({reported, true}, info.errorString());
            m_state.handleLoadFinished(reported);
        } else {
            // The engine has no words when the page's renderer could not start; the controller
            // has heard of that loss already.
            if (!m_processLossTold) {
                m_state.handlePageError(
                    {reported, true},
                    QStringLiteral("The page could not be loaded (error %1).").arg(info.errorCode()));
            }
            m_state.handleLoadFinished(reported);
        }
        m_processLossTold = false;
        return;
    }
}

QString renderProcessEnd(QWebEnginePage::RenderProcessTerminationStatus status) {
    switch (status) {
    // The engine reports "normal" too when it could not learn the end, as when its helper
    // processes are gone; the page is lost all the same.
    case QWebEnginePage::NormalTerminationStatus: return QStringLiteral("ended");
    case QWebEnginePage::AbnormalTerminationStatus: return QStringLiteral("ended abnormally");
    case QWebEnginePage::CrashedTerminationStatus: return QStringLiteral("crashed");
    case QWebEnginePage::KilledTerminationStatus: return QStringLiteral("was killed");
    }
    return QStringLiteral("ended");
}

void CrmWebPage::onRenderProcessTerminated(RenderProcessTerminationStatus status, int exitCode) {
    const QString description =
        QStringLiteral("The page stopped working: its renderer process %1 (code %2).")
            .arg(renderProcessEnd(status))
            .arg(exitCode);
    // A renderer that cannot start is reported more than once for the same load.
    if (std::exchange(m_processLossTold, true)) {
        return;
    }
    m_awaitingLoadEvent = false;
    m_state.handleRenderProcessGone(url(), description);
}

void CrmWebPage::watchRendererStart() {
    // Ample for a renderer to start, even on a busy machine; a loading page is never judged.
    constexpr auto kRendererStart = std::chrono::seconds(3);
    m_awaitingLoadEvent = true;
    // A new request: a loss now is news, whatever was told before.
    m_processLossTold = false;
    QTimer::singleShot(kRendererStart, this, [this] {
        if (!std::exchange(m_awaitingLoadEvent, false) || isLoading() ||
            renderProcessPid() != 0) {
            return;
        }
        m_state.handleRenderProcessGone(
            url(), QStringLiteral("The page stopped working: its renderer process could not "
                                  "start."));
    });
}

void CrmWebPage::onFeaturePermissionRequested(const QUrl& origin, Feature feature) {
    QCoro::connect(
        m_state.handlePermissionRequest(origin, QStringList{permissionResourceName(feature)}),
        this, [this, origin, feature](const PermissionResponse& response) {
            setFeaturePermission(origin, feature,
                                 response.action == PermissionAction::Grant
                                     ? PermissionGrantedByUser
                                     : PermissionDeniedByUser);
        });
}

} // namespace mivo

#pragma once

#include "activity_log.h"
#include "backend_request.h"
#include "facilities.h"
#include "report_draft.h"
#include "retry_schedule.h"
#include "unclean_end.h"
#include "web_view_handle.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mivo {

class LogFileAppender;
struct TokenProbe;

enum class NavigationDecision { Allow, Cancel };
enum class PermissionAction { Grant, Deny };

// A message's one action: its button's text and what a click does.
struct SnackAction {
    QString label;
    std::function<void()> run;
};

struct PermissionResponse {
    PermissionAction action = PermissionAction::Deny;
    QStringList resources;
};

// The state of the one screen and the controller of the shell: owns every run-time value,
// reacts to the web view's events and runs the user's actions. Its operations orchestrate;
// the work is done by the subsystems they call.
//
// Lifetime: the controller lives as long as the application; its coroutines still hold a
// QPointer to it and stop after any wait that outlived it (tests destroy it early).
class DesktopCrmShellState : public QObject {
    Q_OBJECT
public:
    explicit DesktopCrmShellState(Facilities facilities, QObject* parent = nullptr);
    ~DesktopCrmShellState() override;

    // Fields that the screen shows.
    const QString& statusText() const { return m_statusText; }
    const QString& currentUrl() const { return m_currentUrl; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    int progress() const { return m_progress; }
    const std::optional<AppVersionInfo>& packageInfo() const { return m_packageInfo; }
    QString versionLabel() const;
    // Seconds until the page that failed is tried again by itself; none while no error
    // panel shows.
    const std::optional<int>& retryCountdown() const { return m_retryCountdown; }

    // What nothing on screen shows, read-only: the activity trail, and whether a token and a
    // registration are under way. The token itself never leaves the controller but in a
    // request.
    const ActivityLog& activityLog() const { return m_activityLog; }
    bool hasApiToken() const { return m_apiToken.has_value(); }
    bool installSyncRunning() const { return m_installSyncRunning; }

    // The screen is torn down only when the application ends; steps that finish later
    // leave the fields alone.
    void detachScreen() { m_screenAttached = false; }
    bool screenAttached() const { return m_screenAttached; }

    // The screen's way of showing the report form; without one "Report Issue" does nothing.
    void setReportDialogPresenter(ReportDialogPresenter presenter);

    QCoro::Task<> loadPackageInfo();
    QCoro::Task<> reload();
    QCoro::Task<> openHome();

    // Web view events.
    void handleWebViewCreated(WebViewHandle* handle);
    void handleLoadStarted(const std::optional<QUrl>& url);
    void handleProgress(int percent);
    QCoro::Task<> handleLoadFinished(const std::optional<QUrl>& url);
    // A main-frame navigation that ended without a new document.
    void handleLoadStopped(const std::optional<QUrl>& url);
    // The page asked before being replaced and the user kept it: nothing loads, the header
    // shows what it showed before the action that asked, and nothing is recorded.
    void handleStayedOnPage();
    void handlePageError(const WebRequest& request, const QString& description);
    void handleHttpError(const WebRequest& request, int statusCode);
    // The process that drew the page ended: the page on screen is gone. The first loss is
    // answered by loading the page again; a loss before that load has finished shows the
    // error panel.
    void handleRenderProcessGone(const std::optional<QUrl>& url, const QString& description);
    QCoro::Task<> afterPageLoaded();

    // Moments when a page that failed may load now; a page on screen is left alone.
    QCoro::Task<> handleNetworkReachableAgain();
    QCoro::Task<> handleResumed();

    // Page policy.
    QCoro::Task<NavigationDecision> handleNavigationRequest(const std::optional<QUrl>& url);
    QCoro::Task<bool> handleNewWindowRequest(const std::optional<QUrl>& url);
    QCoro::Task<PermissionResponse> handlePermissionRequest(const QUrl& origin,
                                                            const QStringList& resources);
    static bool shouldOpenExternally(const QUrl& url);
    QCoro::Task<> openExternal(const QUrl& url);

    // Activity log.
    void recordEvent(const std::string& type, const OrderedJson& fields = OrderedJson::object(),
                     RecordSource source = RecordSource::Program);
    QFuture<void> appendLocalLog(const ActivityEvent& record);

    // Page bridge.
    QCoro::Task<> injectTrackingScript();
    QCoro::Task<> syncTokenFromPage();
    // Both of the above in one evaluation, for the after-load sequence.
    QCoro::Task<> injectTrackerAndSyncToken();
    QCoro::Task<std::optional<QString>> readPageTitle();
    OrderedJson handlePageEvent(const OrderedJson& arguments);

    // Backend client.
    QCoro::Task<> syncDesktopInstall();
    // The form opens with `description` in its description field.
    QCoro::Task<> openReportDialog(QString description = {});
    QCoro::Task<> sendReport(QString issueType, QString title, std::optional<QString> description,
                             bool includeLogs);

    // Desktop integration.
    // A link handed over by another program (a mivo-crm: link or a URL of the CRM): its page
    // loads, or becomes the first page when the web view does not exist yet. Anything else
    // is refused with a message and nothing loads.
    QCoro::Task<> openLink(QString link);
    // The page the web view loads first: the link given at start, else the login page.
    QUrl takeStartPage();
    // A page's navigator.setAppBadge or clearAppBadge; only the CRM's pages reach the dock.
    OrderedJson handleAppBadgeMessage(const OrderedJson& arguments);

    // A transient message at the bottom of the window, shown by the screen; nothing before
    // the root exists.
    void showSnack(const QString& message);
    // The same with an action button; it stays longer, to be read and clicked.
    void showSnack(const QString& message, const SnackAction& action);

    // Start: the last run did not end cleanly. Recorded before anything else of this run, then
    // told with a message whose action opens the report form about it. `clearedCaches`: set
    // when it ended a crash loop and this start cleared the engine's caches, the folders that
    // went, recorded and told too. Its own file.
    void tellOfUncleanEnd(const PreviousRun& end,
                          const std::optional<std::vector<std::string>>& clearedCaches = {});

Q_SIGNALS:
    // Emitted after every state update; the screen redraws from the fields.
    void stateChanged();
    // Every message given to showSnack; the screen shows it.
    void snackRequested(const QString& message);
    void actionSnackRequested(const QString& message, const mivo::SnackAction& action);

private:
    // What the header showed for the page on screen before a navigation began.
    struct ShownPage {
        QString statusText;
        QString url;
        int progress = 0;
    };

    // What a backend request's record carries besides its status code.
    enum class OutcomeFields { StatusCode, StatusCodeAndOk };
    // `type` with the status code the server answered, or `type` + "_failed" with the error.
    void recordRequestOutcome(const std::string& type, const RequestOutcome& outcome,
                              OutcomeFields fields);

    using TokenProbeReader = QCoro::Task<std::optional<TokenProbe>> (*)(WebViewHandle&);
    QCoro::Task<> syncTokenWith(TokenProbeReader read);

    // Keeps what the header shows for the page on screen until the navigation under way ends;
    // an action that asks for one keeps it before changing the header itself.
    void rememberShownPage();
    // The page on screen stays: the header shows what it showed for it.
    void restoreShownPage();
    // Listens to the facilities that tell when a failed page may load again.
    void watchForRecovery();
    // Inside a state update: the error panel shows `error` and counts down to the next try.
    void showPageError(const QString& error);
    // Inside a state update: the error panel and its countdown go.
    void clearPageError();
    void tickRetryCountdown();
    void stopTicker();
    // The page loaded again; the schedule of automatic tries stays where it is.
    QCoro::Task<> reloadPage();
    void recordPageError(const std::optional<QUrl>& url, const QString& description);
    QCoro::Task<> reloadAfterProcessLoss();
    // Tries the failed page again now; nothing while no error panel shows.
    QCoro::Task<> retryFailedPage();
    // The same, with the schedule of automatic tries from its start.
    QCoro::Task<> retryFailedPageAfresh();

    template <typename Change> void updateState(Change&& change) {
        change();
        Q_EMIT stateChanged();
    }

    Facilities m_facilities;
    std::unique_ptr<LogFileAppender> m_logAppender;
    ReportDialogPresenter m_presentReportDialog;
    bool m_reportDialogOpen = false;

    // The run-time values, read through the queries above.
    bool m_screenAttached = true;
    ActivityLog m_activityLog;
    WebViewHandle* m_webViewController = nullptr;
    std::optional<AppVersionInfo> m_packageInfo;
    QString m_statusText;
    QString m_currentUrl;
    std::optional<QString> m_apiToken;
    std::optional<QString> m_lastError;
    int m_progress = 0;
    bool m_installSyncRunning = false;

    std::optional<ShownPage> m_pageBeforeNavigation;
    std::optional<QUrl> m_startPage;
    std::optional<int> m_retryCountdown;
    RetrySchedule m_retrySchedule;
    // Set when the page was loaded again after losing its process, until a load finishes.
    bool m_reloadedAfterProcessLoss = false;
};

// A URL as recorded and reported: its encoded form, as the page's location.href gives it.
QString urlText(const QUrl& url);

// The record used when the version information cannot be read.
AppVersionInfo fallbackVersionInfo();

} // namespace mivo

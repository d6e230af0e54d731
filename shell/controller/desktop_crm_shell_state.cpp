/*
 * Drives the header and the error panel from the web view's load events. A navigation begins by
 * saving what the header shows; a finish or a main-frame failure drops that copy, and a stop
 * without a new document puts it back. Changes to the shown fields go through updateState, so one
 * stateChanged follows each group of them. Events reach the activity trail and the log file
 * through recordEvent. Coroutines that touch members after a wait test a QPointer first.
 */
#include "desktop_crm_shell_state.h"

#include "app_badge_messages.h"
#include "crm_settings.h"
#include "local_timestamp.h"
#include "log_file_appender.h"
#include "page_bridge.h"

#include <utility>

namespace mivo {

QString urlText(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded);
}

AppVersionInfo fallbackVersionInfo() {
    return AppVersionInfo{
        .appName = "Mivo CRM",
        .appId = "mivo.crm.desktop",
        .version = "1.0.31",
        .buildNumber = "32",
        .signature = {},
    };
}

DesktopCrmShellState::DesktopCrmShellState(Facilities facilities, QObject* parent)
    : QObject(parent),
      m_facilities(std::move(facilities)),
      m_statusText(QStringLiteral("Starting...")),
      m_currentUrl(urlText(loginUrl())) {
    // The callback holds its own copy of the provider, not the controller, and asks for the folder
    // only when the appender calls it. Without a provider it answers that there is no folder.
    auto directories = m_facilities.directoryProvider;
    m_logAppender = std::make_unique<LogFileAppender>(
        [directories]() -> std::optional<std::filesystem::path> {
            if (!directories) {
                return std::nullopt;
            }
            return directories->applicationSupportFolder();
        });
    watchForRecovery();
    // Not awaited: a QCoro task starts at once and may go on after the constructor returns, so
    // m_packageInfo can stay empty for a while.
    loadPackageInfo();
}

DesktopCrmShellState::~DesktopCrmShellState() {
    // The facilities may outlive the controller.
    stopTicker();
    if (m_facilities.networkReachability) {
        m_facilities.networkReachability->onReachableAgain(nullptr);
    }
    if (m_facilities.resumeWatch) {
        m_facilities.resumeWatch->onResumed(nullptr);
    }
}

void DesktopCrmShellState::setReportDialogPresenter(ReportDialogPresenter presenter) {
    m_presentReportDialog = std::move(presenter);
}

// Shows "Desktop" until the package information is there; the fallback values give "v1.0.31+32".
QString DesktopCrmShellState::versionLabel() const {
    if (!m_packageInfo) {
        return QStringLiteral("Desktop");
    }
    return QStringLiteral("v%1+%2")
        .arg(QString::fromStdString(m_packageInfo->version),
             QString::fromStdString(m_packageInfo->buildNumber));
}

QCoro::Task<> DesktopCrmShellState::loadPackageInfo() {
    QPointer<DesktopCrmShellState> self(this);
    AppVersionInfo info = fallbackVersionInfo();
    try {
        // A missing provider is thrown so that it takes the same way as a failed read: both end
        // with the fallback values.
        if (!m_facilities.versionProvider) {
            throw FacilityError("no version provider");
        }
        // A copy in the coroutine's frame, since m_facilities goes away with the controller if
        // that is destroyed during the wait.
        auto provider = m_facilities.versionProvider;
        info = co_await provider->loadVersionInfo();
    } catch (...) {
        info = fallbackVersionInfo();
    }
    if (!self || !self->m_screenAttached) {
        co_return;
    }
    updateState([&] { m_packageInfo = std::move(info); });
}

QCoro::Task<> DesktopCrmShellState::reload() {
    // The user tries now; should it fail, the automatic tries start again from the shortest
    // wait.
    m_retrySchedule.restart();
    co_await reloadPage();
}

QCoro::Task<> DesktopCrmShellState::reloadPage() {
    // Has to come before the status text changes, or "Refreshing..." would be saved and later put
    // back as the page's own text. Without a web view no load follows that could use the copy, so
    // none is taken.
    if (m_webViewController) {
        rememberShownPage();
    }
    updateState([&] {
        clearPageError();
        m_statusText = QStringLiteral("Refreshing...");
    });
    if (m_webViewController) {
        co_await m_webViewController->reloadPage();
    }
}

QCoro::Task<> DesktopCrmShellState::openHome() {
    if (m_webViewController) {
        rememberShownPage();
    }
    updateState([&] {
        clearPageError();
        m_statusText = QStringLiteral("Opening CRM...");
    });
    if (m_webViewController) {
        co_await m_webViewController->loadRequest(loginUrl());
    }
}

void DesktopCrmShellState::handleWebViewCreated(WebViewHandle* handle) {
    // Stored before the null check, so a null handle clears the pointer; reload and openHome then
    // change the header but load nothing.
    m_webViewController = handle;
    if (!handle) {
        return;
    }
    // The handlers hold a QPointer because the web view may call them after the controller is
    // destroyed. The page then gets the same reply as before, and nothing is recorded.
    QPointer<DesktopCrmShellState> self(this);
    handle->addScriptHandler(QString::fromLatin1(kPageEventHandlerName),
                             [self](const OrderedJson& arguments) -> OrderedJson {
                                 if (!self) {
                                     return pageMessageReply();
                                 }
                                 return self->handlePageEvent(arguments);
                             });
    handle->addScriptHandler(QString::fromLatin1(kAppBadgeHandlerName),
                             [self](const OrderedJson& arguments) -> OrderedJson {
                                 if (!self) {
                                     return nullptr;
                                 }
                                 return self->handleAppBadgeMessage(arguments);
                             });
    handle->setDroppedCallsHandler([self](std::int64_t count) {
        if (self) {
            self->recordEvent(kPageMessagesDroppedType, {{"count", count}});
        }
    });
}

void DesktopCrmShellState::rememberShownPage() {
    // Once per navigation: an action that asks for one comes before the engine's start.
    if (!m_pageBeforeNavigation) {
        // For example, reloadPage saves "Ready" and sets "Refreshing..."; when the engine then
        // reports the start, handleLoadStarted finds a copy and leaves "Ready" in it.
        m_pageBeforeNavigation = ShownPage{m_statusText, m_currentUrl, m_progress};
    }
}

void DesktopCrmShellState::restoreShownPage() {
    // The exchange empties the member, so a second stop finds nothing to restore and the next
    // navigation can save its own page.
    if (const std::optional<ShownPage> shown = std::exchange(m_pageBeforeNavigation, {})) {
        updateState([&] {
            m_statusText = shown->statusText;
            m_currentUrl = shown->url;
            m_progress = shown->progress;
        });
    }
}

void DesktopCrmShellState::handleLoadStarted(const std::optional<QUrl>& url) {
    rememberShownPage();
    updateState([&] {
        if (url) {
            m_currentUrl = urlText(*url);
        }
        clearPageError();
        m_statusText = QStringLiteral("Loading...");
    });
    // Recorded after the update, so the record carries the new address; a start without a URL
    // records the one shown before.
    recordEvent("navigation_start", {{"url", m_currentUrl.toStdString()}});
}

void DesktopCrmShellState::handleProgress(int percent) {
    if (!m_screenAttached) {
        return;
    }
    updateState([&] {
        m_progress = percent;
        // At 45 the text becomes "Loading 45%". At 100 it is left alone, and "Ready" waits for the
        // steps in afterPageLoaded.
        if (percent < 100) {
            m_statusText = QStringLiteral("Loading %1%").arg(percent);
        }
    });
}

QCoro::Task<> DesktopCrmShellState::handleLoadFinished(const std::optional<QUrl>& url) {
    // A new document has replaced the old page, so its saved header must not come back.
    m_pageBeforeNavigation.reset();
    // A finish while an error is shown does not count as a success: the retry schedule keeps its
    // place and the mark of a lost process stays. The error of an earlier try was cleared in
    // handleLoadStarted, so one found here belongs to this load.
    if (!m_lastError) {
        m_retrySchedule.restart();
        m_reloadedAfterProcessLoss = false;
    }
    updateState([&] {
        if (url) {
            m_currentUrl = urlText(*url);
        }
        m_progress = 100;
    });
    recordEvent("navigation_done", {{"url", m_currentUrl.toStdString()}});
    co_await afterPageLoaded();
}

QCoro::Task<> DesktopCrmShellState::afterPageLoaded() {
    QPointer<DesktopCrmShellState> self(this);
    // A failing step ends the sequence: the exception leaves through the caller's task.
    // The tracker and the token probe share one evaluation; the tracker's ready message leaves
    // the page ahead of the answer, so its record still comes before the session record.
    co_await injectTrackerAndSyncToken();
    if (!self) co_return;
    // Comes after the token step because it returns at once while there is no API token, and that
    // step is what takes one from the page.
    co_await syncDesktopInstall();
    if (!self || !m_screenAttached) co_return;
    updateState([&] { m_statusText = QStringLiteral("Ready"); });
}

void DesktopCrmShellState::handlePageError(const WebRequest& request, const QString& description) {
    // A failed image or embedded frame leaves the page itself standing, so only the main
    // document's failure raises the error panel.
    if (!request.mainFrame) {
        return;
    }
    updateState([&] {
        showPageError(description);
        m_statusText = QStringLiteral("Page error");
    });
    // The failure ends this navigation; with the copy kept, a later stop would put the old page's
    // header over the error.
    m_pageBeforeNavigation.reset();
    recordPageError(request.url, description);
}

// An absent URL is recorded as an empty string, so the record has the same fields either way.
void DesktopCrmShellState::recordPageError(const std::optional<QUrl>& url,
                                           const QString& description) {
    recordEvent("page_error", {{"url", url ? urlText(*url).toStdString() : ""},
                               {"error", description.toStdString()}});
}

void DesktopCrmShellState::handleLoadStopped(const std::optional<QUrl>& url) {
    // Nothing replaced the page on screen (a download, a 204 answer, a stopped navigation):
    // the header goes back to what it showed for that page.
    restoreShownPage();
    // Takes the URL from the argument, since restoreShownPage may just have set m_currentUrl back
    // to the page that stayed.
    recordEvent("navigation_stopped", {{"url", url ? urlText(*url).toStdString() : ""}});
}

void DesktopCrmShellState::handleStayedOnPage() {
    restoreShownPage();
}

// Unlike handlePageError, this adds no record and keeps the saved header. Status 404 gives the
// panel "Request failed with status 404." and the header "HTTP 404".
void DesktopCrmShellState::handleHttpError(const WebRequest& request, int statusCode) {
    if (!request.mainFrame) {
        return;
    }
    updateState([&] {
        showPageError(QStringLiteral("Request failed with status %1.").arg(statusCode));
        m_statusText = QStringLiteral("HTTP %1").arg(statusCode);
    });
}

void DesktopCrmShellState::recordEvent(const std::string& type, const OrderedJson& fields,
                                       RecordSource source) {
    const auto now = m_facilities.clock ? m_facilities.clock->now()
                                        : std::chrono::system_clock::now();
    auto record = ActivityEvent::make(type, formatLocalTimestamp(now), fields, source);
    m_activityLog.add(record);
    // The returned future is dropped: the caller does not wait for the file, and the record is
    // already in the trail.
    appendLocalLog(record);
}

QFuture<void> DesktopCrmShellState::appendLocalLog(const ActivityEvent& record) {
    std::optional<std::string> line = logFileLine(record);
    if (!line) {
        return QtFuture::makeReadyFuture();
    }
    return m_logAppender->append(std::move(*line));
}

void DesktopCrmShellState::recordRequestOutcome(const std::string& type,
                                                const RequestOutcome& outcome,
                                                OutcomeFields fields) {
    // No status code means that no answer came: "desktop_install_sync" is then recorded as
    // "desktop_install_sync_failed" with the error text. An error status such as 500 is still an
    // answer and goes under the plain type.
    if (!outcome.statusCode) {
        recordEvent(type + "_failed", {{"error", outcome.failure}});
        return;
    }
    OrderedJson answered{{"status_code", *outcome.statusCode}};
    if (fields == OutcomeFields::StatusCodeAndOk) {
        answered["ok"] = isSuccessStatus(*outcome.statusCode);
    }
    recordEvent(type, answered);
}

void DesktopCrmShellState::showSnack(const QString& message) {
    Q_EMIT snackRequested(message);
}

void DesktopCrmShellState::showSnack(const QString& message, const SnackAction& action) {
    Q_EMIT actionSnackRequested(message, action);
}

} // namespace mivo

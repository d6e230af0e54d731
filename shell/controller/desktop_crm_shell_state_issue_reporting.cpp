#include "desktop_crm_shell_state.h"

#include "issue_report.h"

#include <QCoroTimer>

namespace mivo {

QCoro::Task<> DesktopCrmShellState::openReportDialog(QString description) {
    // One form at a time, also when two clicks reach a busy UI thread in one batch.
    if (m_reportDialogOpen || !m_presentReportDialog) {
        co_return;
    }
    m_reportDialogOpen = true;
    QPointer<DesktopCrmShellState> self(this);
    // Never open a modal form from inside the caller's callback (it may be the web engine's):
    // the event loop opens it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self) {
        co_return;
    }
    // A named local, not a temporary of the co_await expression: GCC 12 destroys such
    // temporaries twice.
    const std::function<void()> refuseBlankTitle = [self] {
        if (self) {
            self->showSnack(QStringLiteral("Short title required hai."));
        }
    };
    const std::optional<ReportDraft> draft = co_await m_presentReportDialog(description, refuseBlankTitle);
    if (!self) {
        co_return;
    }
    m_reportDialogOpen = false;
    if (!draft) {
        co_return;
    }
    co_await sendReport(draft->issueType, draft->title, draft->description, draft->includeLogs);
}

QCoro::Task<> DesktopCrmShellState::sendReport(QString issueType, QString title,
                                               std::optional<QString> description,
                                               bool includeLogs) {
    QPointer<DesktopCrmShellState> self(this);
    // A refused token probe ends the report here, without a message.
    co_await syncTokenFromPage();
    if (!self) {
        co_return;
    }
    if (!m_apiToken || !m_packageInfo) {
        showSnack(QStringLiteral("Login ke baad report admin ko send hogi."));
        co_return;
    }

    RequestOutcome outcome;
    try {
        std::optional<QString> pageTitle = co_await readPageTitle();
        if (!self) {
            co_return;
        }
        // Read after the waits, so the log holds the "session" record the probe just added.
        ReportContent content{
            .issueType = std::move(issueType),
            .title = std::move(title),
            .description = std::move(description),
            .currentUrl = m_currentUrl,
            .pageTitle = std::move(pageTitle),
            .lastError = m_lastError,
            .activityLogs = includeLogs ? m_activityLog.newest(kReportedActivityLimit)
                                        : std::vector<ActivityEvent>{},
        };
        outcome = co_await postIssueReport(m_facilities.httpClient, *m_apiToken, std::move(content),
                                           *m_packageInfo, m_facilities.platformInfo);
    } catch (...) {
        outcome = RequestOutcome::failedWithCurrentException();
    }
    if (!self) {
        co_return;
    }
    recordRequestOutcome("desktop_issue_report", outcome, OutcomeFields::StatusCode);
    if (outcome.statusCode) {
        const int status = *outcome.statusCode;
        showSnack(isSuccessStatus(status)
                      ? QStringLiteral("Issue report admin ko send ho gayi.")
                      : QStringLiteral("Report send nahi hui: ") + QString::number(status));
    } else {
        showSnack(QStringLiteral("Report send error: ") + QString::fromStdString(outcome.failure));
    }
}

} // namespace mivo

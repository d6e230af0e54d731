#include "desktop_crm_shell_state.h"

#include "backend_request.h"
#include "request_bodies.h"

namespace mivo {

QCoro::Task<> DesktopCrmShellState::sendReport(QString issueType, QString title,
                                               std::optional<QString> description,
                                               bool includeLogs) {
    QPointer<DesktopCrmShellState> self(this);
    // A refused token probe ends the report here, without a message.
    co_await syncTokenFromPage();
    if (!self)
        co_return;
    if (!m_apiToken || !m_packageInfo) {
        showSnack(QStringLiteral("Login ke baad report admin ko send hogi."));
        co_return;
    }

    std::optional<QString> failure;
    try {
        std::optional<QString> pageTitle = co_await readPageTitle();
        if (!self)
            co_return;
        if (!m_facilities.platformInfo) {
            throw FacilityError("No platform information");
        }
        // Read after the waits, so the log holds the "session" record the probe just added.
        const ReportContent content{
            .issueType = std::move(issueType),
            .title = std::move(title),
            .description = std::move(description),
            .currentUrl = m_currentUrl,
            .pageTitle = std::move(pageTitle),
            .lastError = m_lastError,
            .includeLogs = includeLogs,
        };
        const OrderedJson body = reportBody(content, *m_packageInfo,
                                            {m_facilities.platformInfo->hostName(),
                                             m_facilities.platformInfo->operatingSystemVersion()},
                                            m_activityLog);
        const int status = co_await sendBackendRequest(m_facilities.httpClient,
                                                       QString::fromLatin1(kIssueReportPath),
                                                       *m_apiToken, body, kIssueReportTimeout);
        if (!self)
            co_return;
        recordEvent("desktop_issue_report", {{"status_code", status}});
        showSnack(isSuccessStatus(status)
                      ? QStringLiteral("Issue report admin ko send ho gayi.")
                      : QStringLiteral("Report send nahi hui: ") + QString::number(status));
        co_return;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("Unknown failure");
    }
    if (failure && self) {
        recordEvent("desktop_issue_report_failed", {{"error", failure->toStdString()}});
        showSnack(QStringLiteral("Report send error: ") + *failure);
    }
}

} // namespace mivo

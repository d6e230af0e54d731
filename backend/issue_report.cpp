#include "desktop_crm_shell_state.h"

#include "backend_request.h"

namespace mivo {

inline constexpr std::size_t kReportedActivityLimit = 80;

QCoro::Task<> DesktopCrmShellState::sendReport(QString issueType, QString title,
                                               std::optional<QString> description,
                                               bool includeLogs) {
    QPointer<DesktopCrmShellState> self(this);
    // A refused token probe ends the report here, without a message.
    co_await syncTokenFromPage();
    if (!self) co_return;
    if (!m_apiToken || !m_packageInfo) {
        showSnack(QStringLiteral("Login ke baad report admin ko send hogi."));
        co_return;
    }

    std::optional<std::string> failure;
    try {
        const std::optional<QString> pageTitle = co_await readPageTitle();
        if (!self) co_return;
        if (!m_apiToken || !m_packageInfo || !m_facilities.httpClient || !m_facilities.platformInfo) {
            throw BackendError("no HTTP client or platform information");
        }
        OrderedJson logs = OrderedJson::array();
        if (includeLogs) {
            for (std::size_t i = 0; i < m_activityLog.size() && i < kReportedActivityLimit; ++i) {
                logs.push_back(m_activityLog[i].json());
            }
        }
        const auto& info = *m_packageInfo;
        const OrderedJson body{
            {"issue_type", issueType.toStdString()},
            {"title", title.toStdString()},
            {"description", description ? OrderedJson(description->toStdString()) : OrderedJson(nullptr)},
            {"current_url", m_currentUrl.toStdString()},
            {"page_title", pageTitle ? OrderedJson(pageTitle->toStdString()) : OrderedJson(nullptr)},
            {"app_version_name", info.version},
            {"app_version_code", versionCode(info.buildNumber)},
            {"device_name", m_facilities.platformInfo->hostName()},
            {"os_version", m_facilities.platformInfo->operatingSystemVersion()},
            {"activity_logs", std::move(logs)},
            {"last_error", m_lastError ? OrderedJson(m_lastError->toStdString()) : OrderedJson(nullptr)},
        };
        auto client = m_facilities.httpClient;
        const int status = co_await sendBackendRequest(*client, QString::fromLatin1(kIssueReportPath),
                                                       *m_apiToken, body, kIssueReportTimeout);
        if (!self) co_return;
        recordEvent("desktop_issue_report", {{"status_code", status}});
        if (status >= 200 && status <= 299) {
            showSnack(QStringLiteral("Issue report admin ko send ho gayi."));
        } else {
            showSnack(QStringLiteral("Report send nahi hui: %1").arg(status));
        }
        co_return;
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown failure";
    }
    if (failure && self) {
        recordEvent("desktop_issue_report_failed", {{"error", *failure}});
        showSnack(QStringLiteral("Report send error: %1").arg(QString::fromStdString(*failure)));
    }
}

} // namespace mivo

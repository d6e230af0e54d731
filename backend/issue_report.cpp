/*
 * Binds the report's body, path and time-out to the shared request helper, which runs the body
 * callback itself.
 */
#include "issue_report.h"

namespace mivo {

QCoro::Task<RequestOutcome> postIssueReport(std::shared_ptr<HttpClient> client, QString apiToken,
                                            ReportContent content, AppVersionInfo version,
                                            std::shared_ptr<const PlatformInfo> platform) {
    // content, version and platform are this coroutine's own parameters, so the capture by
    // reference outlasts the caller's arguments.
    co_return co_await sendBackendRequestForOutcome(
        std::move(client), QString::fromLatin1(kIssueReportPath), std::move(apiToken),
        [&] { return reportBody(content, version, describeMachine(platform.get())); },
        kIssueReportTimeout);
}

} // namespace mivo

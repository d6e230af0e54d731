#pragma once

#include "backend_request.h"
#include "facilities.h"
#include "request_bodies.h"

#include <memory>

namespace mivo {

// Posts the report to the CRM's administrators, authorised with the token, within the
// report's time-out. Every failure, building the body included, comes back as the outcome's
// failure text.
QCoro::Task<RequestOutcome> postIssueReport(std::shared_ptr<HttpClient> client, QString apiToken,
                                            ReportContent content, AppVersionInfo version,
                                            std::shared_ptr<const PlatformInfo> platform);

} // namespace mivo

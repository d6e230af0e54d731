#pragma once

#include "backend_request.h"
#include "facilities.h"

#include <memory>

namespace mivo {

// Tells the CRM server that this installation is in use: the version and the machine,
// authorised with the token, within the registration's time-out. Every failure, building the
// body included, comes back as the outcome's failure text.
QCoro::Task<RequestOutcome> registerInstallation(std::shared_ptr<HttpClient> client,
                                                 QString apiToken, AppVersionInfo version,
                                                 std::shared_ptr<const PlatformInfo> platform);

} // namespace mivo

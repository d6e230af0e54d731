/*
 * Passes the registration's body as a callback, so that describeMachine's throw happens inside the
 * request helper.
 */
#include "installation_registration.h"

#include "request_bodies.h"

namespace mivo {

QCoro::Task<RequestOutcome> registerInstallation(std::shared_ptr<HttpClient> client,
                                                 QString apiToken, AppVersionInfo version,
                                                 std::shared_ptr<const PlatformInfo> platform) {
    // The lambda refers to version and platform in this coroutine's frame, which co_await keeps
    // alive until the request ends.
    co_return co_await sendBackendRequestForOutcome(
        std::move(client), QString::fromLatin1(kInstallationPath), std::move(apiToken),
        [&] { return registrationBody(version, describeMachine(platform.get())); },
        kInstallSyncTimeout);
}

} // namespace mivo

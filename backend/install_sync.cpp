/*
 * Posts this installation's registration from the shell's own state and records the result as an
 * event. Whatever status code the server answers gives desktop_install_sync, so a 503 is recorded
 * there with ok false; an exception gives desktop_install_sync_failed. m_installSyncRunning keeps
 * two of these posts from overlapping.
 */
#include "desktop_crm_shell_state.h"

#include "backend_request.h"
#include "request_bodies.h"

namespace mivo {

QCoro::Task<> DesktopCrmShellState::syncDesktopInstall() {
    // A call that finds one running, or no token or version yet, is dropped, not queued.
    if (m_installSyncRunning || !m_apiToken || !m_packageInfo) {
        co_return;
    }
    m_installSyncRunning = true;
    QPointer<DesktopCrmShellState> self(this);
    // Clears the flag on every way out, a failure while recording the failure included.
    struct ClearFlag {
        QPointer<DesktopCrmShellState> state;
        ~ClearFlag() {
            if (state)
                state->m_installSyncRunning = false;
        }
    } clearFlag{self};

    std::optional<std::string> failure;
    try {
        if (!m_facilities.platformInfo) {
            throw FacilityError("No platform information");
        }
        const OrderedJson body =
            registrationBody(*m_packageInfo, {m_facilities.platformInfo->hostName(),
                                              m_facilities.platformInfo->operatingSystemVersion()});
        const int status = co_await sendBackendRequest(m_facilities.httpClient,
                                                       QString::fromLatin1(kInstallationPath),
                                                       *m_apiToken, body, kInstallSyncTimeout);
        // The shell may be destroyed during the wait; self is then null and no member may be
        // touched.
        if (!self)
            co_return;
        recordEvent("desktop_install_sync",
                    {{"status_code", status}, {"ok", isSuccessStatus(status)}});
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "Unknown failure";
    }
    if (failure && self) {
        recordEvent("desktop_install_sync_failed", {{"error", *failure}});
    }
}

} // namespace mivo

/*
 * Registers this installation with the backend when a token and the package information are there,
 * and records the outcome. A call made while another is still waiting returns at once.
 */
#include "desktop_crm_shell_state.h"

#include "installation_registration.h"

namespace mivo {

QCoro::Task<> DesktopCrmShellState::syncDesktopInstall() {
    if (m_installSyncRunning || !m_apiToken || !m_packageInfo) {
        co_return;
    }
    m_installSyncRunning = true;
    QPointer<DesktopCrmShellState> self(this);
    // Clears the flag on every way out, a failure while recording the outcome included.
    struct ClearFlag {
        // A QPointer, because this destructor also runs when the controller was destroyed during
        // the wait.
        QPointer<DesktopCrmShellState> state;
        ~ClearFlag() {
            if (state)
                state->m_installSyncRunning = false;
        }
    } clearFlag{self};

    const RequestOutcome outcome = co_await registerInstallation(
        m_facilities.httpClient, *m_apiToken, *m_packageInfo, m_facilities.platformInfo);
    if (!self) {
        co_return;
    }
    recordRequestOutcome("desktop_install_sync", outcome, OutcomeFields::StatusCodeAndOk);
}

} // namespace mivo

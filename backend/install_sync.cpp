#include "desktop_crm_shell_state.h"

#include "backend_request.h"

namespace mivo {

QCoro::Task<> DesktopCrmShellState::syncDesktopInstall() {
    if (m_installSyncRunning || !m_apiToken || !m_packageInfo) {
        co_return;
    }
    m_installSyncRunning = true;
    QPointer<DesktopCrmShellState> self(this);
    // Keeps the flag honest on every way out, a failure while recording included.
    struct ClearFlag {
        QPointer<DesktopCrmShellState> state;
        ~ClearFlag() {
            if (state) state->m_installSyncRunning = false;
        }
    } clearFlag{self};

    std::optional<std::string> failure;
    try {
        if (!m_facilities.httpClient || !m_facilities.platformInfo) {
            throw BackendError("no HTTP client or platform information");
        }
        const auto& info = *m_packageInfo;
        const OrderedJson body{
            {"platform", "windows"},
            {"version_code", versionCode(info.buildNumber)},
            {"version_name", info.version},
            {"app_build_label", "Mivo CRM Windows " + info.version + "+" + info.buildNumber},
            {"device_label", m_facilities.platformInfo->hostName() + " (" +
                                 m_facilities.platformInfo->operatingSystemVersion() + ")"},
        };
        auto client = m_facilities.httpClient;
        const int status = co_await sendBackendRequest(*client, QString::fromLatin1(kInstallationPath),
                                                       *m_apiToken, body, kInstallSyncTimeout);
        if (!self) co_return;
        recordEvent("desktop_install_sync",
                    {{"status_code", status}, {"ok", status >= 200 && status <= 299}});
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown failure";
    }
    if (failure && self) {
        recordEvent("desktop_install_sync_failed", {{"error", *failure}});
    }
}

} // namespace mivo

/*
 * Decides what becomes of a page's navigation, new-window and permission requests. An address with
 * an external scheme goes to the URL launcher and its navigation is cancelled; an address meant
 * for a new window loads in the existing view instead; permissions are decided by origin alone.
 */
#include "desktop_crm_shell_state.h"

#include "crm_settings.h"
#include "external_schemes.h"

namespace mivo {

bool DesktopCrmShellState::shouldOpenExternally(const QUrl& url) {
    if (!url.isValid()) {
        return false;
    }
    return isExternalScheme(url.scheme().toLower().toStdString());
}

QCoro::Task<> DesktopCrmShellState::openExternal(const QUrl& url) {
    // The encoded text is parsed again strictly, so an address that only tolerant parsing accepts
    // is dropped without a launch.
    const QUrl uri(url.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    if (!uri.isValid() || !m_facilities.urlLauncher) {
        co_return;
    }
    auto launcher = m_facilities.urlLauncher;
    co_await launcher->launchExternally(uri);
}

QCoro::Task<NavigationDecision>
DesktopCrmShellState::handleNavigationRequest(const std::optional<QUrl>& url) {
    if (url && shouldOpenExternally(*url)) {
        co_await openExternal(*url);
        // Cancelled even when openExternal returned without launching.
        co_return NavigationDecision::Cancel;
    }
    co_return NavigationDecision::Allow;
}

QCoro::Task<bool> DesktopCrmShellState::handleNewWindowRequest(const std::optional<QUrl>& url) {
    if (url && m_webViewController) {
        co_await m_webViewController->loadRequest(*url);
    }
    co_return true;
}

QCoro::Task<PermissionResponse>
DesktopCrmShellState::handlePermissionRequest(const QUrl& origin, const QStringList& resources) {
    // One answer covers all the resources asked for.
    co_return PermissionResponse{
        .action = isCrmOrigin(origin) ? PermissionAction::Grant : PermissionAction::Deny,
        .resources = resources,
    };
}

} // namespace mivo

#include "desktop_crm_shell_state.h"

#include "crm_settings.h"
#include "page_bridge.h"

namespace mivo {

QCoro::Task<> DesktopCrmShellState::injectTrackingScript() {
    if (!m_webViewController) {
        co_return;
    }
    co_await injectTracker(*m_webViewController);
}

QCoro::Task<> DesktopCrmShellState::syncTokenFromPage() {
    co_await syncTokenWith(&readTokenProbe);
}

QCoro::Task<> DesktopCrmShellState::injectTrackerAndSyncToken() {
    co_await syncTokenWith(&injectTrackerAndReadTokenProbe);
}

QCoro::Task<> DesktopCrmShellState::syncTokenWith(TokenProbeReader read) {
    if (!m_webViewController) {
        co_return;
    }
    // The credential is for the CRM server only: a token that another site's page offers is
    // never taken, judged by where the web view itself says the page is, before the probe and
    // again after it, since another document may have come in while it ran.
    WebViewHandle& view = *m_webViewController;
    const bool crmPageBefore = isCrmOrigin(view.currentPageUrl());
    QPointer<DesktopCrmShellState> self(this);
    const std::optional<TokenProbe> probe = co_await read(view);
    if (!self || !probe || !crmPageBefore || !isCrmOrigin(view.currentPageUrl())) {
        co_return;
    }
    m_apiToken = probe->token;
    recordEvent("session", sessionFields(*probe));
}

QCoro::Task<std::optional<QString>> DesktopCrmShellState::readPageTitle() {
    if (!m_webViewController) {
        co_return std::nullopt;
    }
    co_return co_await mivo::readPageTitle(*m_webViewController);
}

OrderedJson DesktopCrmShellState::handlePageEvent(const OrderedJson& arguments) {
    if (std::optional<OrderedJson> fields = pageMessageFields(arguments)) {
        recordEvent("web", *fields, RecordSource::Page);
    }
    return pageMessageReply();
}

} // namespace mivo

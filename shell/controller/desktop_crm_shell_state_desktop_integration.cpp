// The shell as part of the desktop: links from other programs and the dock's badge.
#include "desktop_crm_shell_state.h"

#include "app_badge_messages.h"
#include "crm_links.h"
#include "crm_settings.h"

namespace mivo {

QCoro::Task<> DesktopCrmShellState::openLink(QString link) {
    const auto page = crmPageForLink(link, crmOrigin());
    if (!page) {
        showSnack(QStringLiteral("This link does not lead to the CRM, so it was not opened."));
        co_return;
    }
    if (!m_webViewController) {
        m_startPage = *page;
        co_return;
    }
    rememberShownPage();
    updateState([&] {
        clearPageError();
        m_statusText = QStringLiteral("Opening CRM...");
    });
    co_await m_webViewController->loadRequest(*page);
}

QUrl DesktopCrmShellState::takeStartPage() {
    return std::exchange(m_startPage, std::nullopt).value_or(loginUrl());
}

OrderedJson DesktopCrmShellState::handleAppBadgeMessage(const OrderedJson& arguments) {
    // The page script offers the calls to CRM pages only; the page on screen decides, not
    // what a message claims.
    if (!m_webViewController || !isCrmOrigin(m_webViewController->currentPageUrl())) {
        return nullptr;
    }
    const auto badge = appBadgeFromMessage(arguments);
    if (badge && m_facilities.appBadge) {
        m_facilities.appBadge->showBadge(*badge);
    }
    return nullptr;
}

} // namespace mivo

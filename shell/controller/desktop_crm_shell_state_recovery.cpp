// A page that failed comes back without the user: on a countdown while the error panel shows,
// when the network returns and when the machine wakes. A page on screen is never reloaded by
// any of these: it may hold input not yet saved.
#include "desktop_crm_shell_state.h"

#include <QCoroTimer>

namespace mivo {

void DesktopCrmShellState::watchForRecovery() {
    QPointer<DesktopCrmShellState> self(this);
    if (m_facilities.networkReachability) {
        m_facilities.networkReachability->onReachableAgain([self] {
            if (self) self->handleNetworkReachableAgain();
        });
    }
    if (m_facilities.resumeWatch) {
        m_facilities.resumeWatch->onResumed([self] {
            if (self) self->handleResumed();
        });
    }
}

void DesktopCrmShellState::showPageError(const QString& error) {
    m_lastError = error;
    if (m_retryCountdown) {
        return;
    }
    m_retryCountdown = static_cast<int>(m_retrySchedule.takeNextWait().count());
    // Without a ticker the panel waits for "Try Again", the network or a wake.
    if (!m_facilities.ticker) {
        return;
    }
    QPointer<DesktopCrmShellState> self(this);
    m_facilities.ticker->start([self] {
        if (self) self->tickRetryCountdown();
    });
}

void DesktopCrmShellState::stopTicker() {
    if (m_facilities.ticker) {
        m_facilities.ticker->stop();
    }
}

void DesktopCrmShellState::clearPageError() {
    m_lastError.reset();
    if (m_retryCountdown) {
        m_retryCountdown.reset();
        stopTicker();
    }
}

void DesktopCrmShellState::tickRetryCountdown() {
    if (!m_retryCountdown || !m_screenAttached) {
        stopTicker();
        return;
    }
    if (*m_retryCountdown > 1) {
        updateState([&] { --*m_retryCountdown; });
        return;
    }
    retryFailedPage();
}

QCoro::Task<> DesktopCrmShellState::retryFailedPage() {
    if (!m_lastError || !m_screenAttached) {
        co_return;
    }
    co_await reloadPage();
}

QCoro::Task<> DesktopCrmShellState::retryFailedPageAfresh() {
    if (!m_lastError) {
        co_return;
    }
    // Things have changed: should this try fail too, the short waits come first again.
    m_retrySchedule.restart();
    co_await retryFailedPage();
}

QCoro::Task<> DesktopCrmShellState::handleNetworkReachableAgain() {
    co_await retryFailedPageAfresh();
}

QCoro::Task<> DesktopCrmShellState::handleResumed() {
    co_await retryFailedPageAfresh();
}

void DesktopCrmShellState::handleRenderProcessGone(const std::optional<QUrl>& url,
                                                   const QString& description) {
    if (!m_screenAttached) {
        return;
    }
    m_pageBeforeNavigation.reset();
    if (m_reloadedAfterProcessLoss || !m_webViewController) {
        // Only a new start of the program brings back an engine whose helpers are gone.
        updateState([&] {
            showPageError(description + QStringLiteral(" If this keeps happening, close Mivo CRM"
                                                       " and open it again."));
            m_statusText = QStringLiteral("Page error");
        });
        recordPageError(url, description);
        return;
    }
    m_reloadedAfterProcessLoss = true;
    recordPageError(url, description);
    reloadAfterProcessLoss();
}

QCoro::Task<> DesktopCrmShellState::reloadAfterProcessLoss() {
    QPointer<DesktopCrmShellState> self(this);
    updateState([&] {
        clearPageError();
        m_statusText = QStringLiteral("Refreshing...");
    });
    // The engine tells of the loss from inside its own handling of it; the reload waits for
    // the next turn of the event loop.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self || !m_screenAttached || m_lastError || !m_webViewController) {
        co_return;
    }
    co_await m_webViewController->reloadPage();
}

} // namespace mivo

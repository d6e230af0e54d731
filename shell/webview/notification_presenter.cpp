#include "notification_presenter.h"

#include "crm_settings.h"
#include "facilities.h"

#include <QApplication>
#include <QWebEngineNotification>
#include <QWebEngineProfile>
#include <QWidget>

#include <algorithm>

namespace mivo {
namespace {

// Not awaited: the page's click does not wait for the window. The task holds the window
// manager, so it outlives the presenter if need be.
QCoro::Task<> bringWindowForward(std::shared_ptr<WindowManager> windowManager) {
    try {
        co_await windowManager->bringForward();
    } catch (const FacilityError&) {
        // The window is gone: nothing to bring forward.
    }
}

} // namespace

NotificationPresenter::NotificationPresenter(QWebEngineProfile& profile, QWidget& window,
                                             std::shared_ptr<DesktopNotifications> desktop,
                                             std::shared_ptr<WindowManager> windowManager)
    : QObject(&window), m_window(&window), m_desktop(std::move(desktop)),
      m_windowManager(std::move(windowManager)) {
    QPointer<NotificationPresenter> self(this);
    profile.setNotificationPresenter([self](std::unique_ptr<QWebEngineNotification> notification) {
        if (self)
            self->present(std::move(notification));
    });
    if (!m_desktop)
        return;
    m_desktop->onActivated([self](uint id) {
        if (self)
            self->onActivated(id);
    });
    m_desktop->onClosed([self](uint id) {
        if (self)
            self->forget(id);
    });
}

// The service outlives the window.
NotificationPresenter::~NotificationPresenter() {
    if (m_desktop) {
        m_desktop->onActivated(nullptr);
        m_desktop->onClosed(nullptr);
    }
}

void NotificationPresenter::present(std::unique_ptr<QWebEngineNotification> notification) {
    if (!m_desktop || !isCrmOrigin(notification->origin())) {
        return;
    }
    // Someone working in another window still learns that the CRM wants them: the window
    // manager marks the entry (the urgency hint) until the window is next active. Qt leaves
    // an active window that is not minimised alone.
    if (m_window) {
        QApplication::alert(m_window->window());
    }
    DesktopNotification shown{notification->title(), notification->message(), std::nullopt, 0};
    if (const QImage icon = notification->icon(); !icon.isNull()) {
        shown.icon = icon;
    }
    // The same tag from the same page: the new one takes the old one's place on screen.
    for (auto it = m_shown.begin(); it != m_shown.end(); ++it) {
        if (it->second.page->matches(notification.get())) {
            shown.replacesId = it->second.id;
            it->second.page->disconnect(this);
            m_shown.erase(it);
            break;
        }
    }
    const quint64 key = m_nextKey++;
    QWebEngineNotification* page = notification.get();
    connect(page, &QWebEngineNotification::closed, this, [this, key] { onPageClosed(key); });
    m_shown[key] = Shown{std::move(notification), 0};

    QPointer<NotificationPresenter> self(this);
    m_desktop->show(shown, [self, key](std::optional<uint> id) {
        if (!self)
            return;
        const auto it = self->m_shown.find(key);
        if (it == self->m_shown.end()) {
            // The page closed it, or a newer one took its place, while the service answered.
            if (id)
                self->m_desktop->close(*id);
            return;
        }
        if (!id) {
            self->m_shown.erase(it);
            return;
        }
        it->second.id = *id;
        it->second.page->show();
    });
}

void NotificationPresenter::onPageClosed(quint64 key) {
    const auto it = m_shown.find(key);
    if (it == m_shown.end())
        return;
    if (it->second.id != 0) {
        m_desktop->close(it->second.id);
    }
    // Not from inside the notification's own signal.
    it->second.page.release()->deleteLater();
    m_shown.erase(it);
}

void NotificationPresenter::onActivated(uint id) {
    const auto it = findById(id);
    if (it == m_shown.end())
        return;
    if (m_windowManager) {
        bringWindowForward(m_windowManager);
    }
    it->second.page->click();
}

void NotificationPresenter::forget(uint id) {
    const auto it = findById(id);
    if (it != m_shown.end())
        m_shown.erase(it);
}

std::map<quint64, NotificationPresenter::Shown>::iterator NotificationPresenter::findById(uint id) {
    if (id == 0)
        return m_shown.end();
    return std::find_if(m_shown.begin(), m_shown.end(),
                        [id](const auto& entry) { return entry.second.id == id; });
}

} // namespace mivo

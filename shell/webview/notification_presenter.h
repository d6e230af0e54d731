#pragma once

#include "desktop_notifications.h"
#include "window_manager.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>

class QWebEngineNotification;
class QWebEngineProfile;
class QWidget;

namespace mivo {

// Shows the notifications of CRM pages as desktop notifications: title, body and the page's
// icon; a notification with the tag of an earlier one takes its place, and one the page
// closes leaves the screen. A click brings the window forward (through the window manager,
// when there is one) and reaches the page as the notification's click. Pages of other origins never hold the permission; what they might
// still send is dropped.
class NotificationPresenter : public QObject {
    Q_OBJECT
public:
    // `window` is any widget of the window that asks for attention when a notification comes.
    NotificationPresenter(QWebEngineProfile& profile, QWidget& window,
                          std::shared_ptr<DesktopNotifications> desktop,
                          std::shared_ptr<WindowManager> windowManager);
    ~NotificationPresenter() override;

private:
    struct Shown {
        std::unique_ptr<QWebEngineNotification> page;
        // The service's id; 0 until it has answered.
        uint id = 0;
    };

    void present(std::unique_ptr<QWebEngineNotification> notification);
    void onPageClosed(quint64 key);
    void onActivated(uint id);
    void forget(uint id);
    std::map<quint64, Shown>::iterator findById(uint id);

    QPointer<QWidget> m_window;
    std::shared_ptr<DesktopNotifications> m_desktop;
    std::shared_ptr<WindowManager> m_windowManager;
    std::map<quint64, Shown> m_shown;
    quint64 m_nextKey = 1;
};

} // namespace mivo

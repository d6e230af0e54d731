#pragma once

#include "desktop_notifications.h"

#include <QByteArray>
#include <QDBusArgument>
#include <QImage>
#include <QMetaType>
#include <QObject>

namespace mivo {

// The image-data hint of a desktop notification: (iiibiiay), RGBA rows.
struct NotificationImage {
    int width = 0;
    int height = 0;
    int rowStride = 0;
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray data;

    static NotificationImage fromImage(const QImage& image);
};

QDBusArgument& operator<<(QDBusArgument& argument, const NotificationImage& image);
const QDBusArgument& operator>>(const QDBusArgument& argument, NotificationImage& image);

// The freedesktop notification service (org.freedesktop.Notifications on the session bus).
// The bus is first reached with the first notification, so a start pays nothing for it.
class NotificationService : public QObject, public DesktopNotifications {
    Q_OBJECT
public:
    explicit NotificationService(QObject* parent = nullptr);

    void show(const DesktopNotification& notification,
              std::function<void(std::optional<uint>)> done) override;
    void close(uint id) override;
    void onActivated(std::function<void(uint id)> listener) override;
    void onClosed(std::function<void(uint id)> listener) override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    bool connectToService();
    void notify(const DesktopNotification& notification,
                std::function<void(std::optional<uint>)> done);

    std::function<void(uint)> m_activated;
    std::function<void(uint)> m_closed;
    bool m_subscribed = false;
    // Whether the service reads the body as markup; unknown until it has been asked.
    std::optional<bool> m_bodyMarkup;
};

} // namespace mivo

Q_DECLARE_METATYPE(mivo::NotificationImage)

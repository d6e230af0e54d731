#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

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

// What one notification shows.
struct DesktopNotification {
    QString title;
    QString body;
    std::optional<QImage> icon;
    // The notification it takes the place of on screen; 0 for none.
    uint replacesId = 0;
};

// The desktop's notification service (org.freedesktop.Notifications on the session bus).
// The bus is first reached with the first notification, so a start pays nothing for it.
// Without a bus or a service every call fails quietly.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifications(QObject* parent = nullptr);

    // Answers the service's id for the notification, or nothing when it was not shown.
    void show(const DesktopNotification& notification,
              std::function<void(std::optional<uint>)> done);
    void close(uint id);

Q_SIGNALS:
    // The user clicked the notification.
    void activated(uint id);
    // The notification left the screen, by the user, its time or a close.
    void closed(uint id);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    bool connectToService();
    void notify(const DesktopNotification& notification,
                std::function<void(std::optional<uint>)> done);

    bool m_subscribed = false;
    // Whether the service reads the body as markup; unknown until it has been asked.
    std::optional<bool> m_bodyMarkup;
};

} // namespace mivo

Q_DECLARE_METATYPE(mivo::NotificationImage)

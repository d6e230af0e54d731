#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace mivo {

// What one notification shows.
struct DesktopNotification {
    QString title;
    QString body;
    std::optional<QImage> icon;
    // The notification it takes the place of on screen; 0 for none.
    uint replacesId = 0;
};

// The desktop's notification service. Without one every call fails quietly.
class DesktopNotifications {
public:
    virtual ~DesktopNotifications() = default;

    // Answers the service's id for the notification, or nothing when it was not shown.
    virtual void show(const DesktopNotification& notification,
                      std::function<void(std::optional<uint>)> done) = 0;
    virtual void close(uint id) = 0;
    // One listener each; an empty function ends the calls. Activated: the user clicked the
    // notification. Closed: it left the screen, by the user, its time or a close.
    virtual void onActivated(std::function<void(uint id)> listener) = 0;
    virtual void onClosed(std::function<void(uint id)> listener) = 0;
};

} // namespace mivo

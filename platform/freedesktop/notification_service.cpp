/*
 * Shows and closes desktop notifications over the session bus and passes clicks and closings on to
 * two listeners. show makes sure of the bus and the signal subscriptions, asks once whether the
 * service reads markup in the body, and then lets notify send the message. Replies arrive later
 * through the event loop, so callers get the notification's id through a callback. That id is what
 * ties later signals to a notification.
 */
#include "notification_service.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace mivo {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The action a click on the notification's body invokes.
const QString kDefaultAction = QStringLiteral("default");
constexpr int kServerDecidesTimeout = -1;

QDBusMessage serviceCall(const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

// Calls `done` with the reply once it arrives; `context` going first drops it.
template <typename Reply>
void whenAnswered(const QDBusPendingCall& call, QObject* context,
                  std::function<void(const Reply&)> done) {
    // The context is the watcher's parent and the receiver of the connection, so its destruction
    // removes both and `done` is then not called.
    auto* watcher = new QDBusPendingCallWatcher(call, context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, done = std::move(done)] {
                         // deleteLater, because the watcher is still emitting its signal here; it
                         // also stays valid for reading the reply on the next line.
                         watcher->deleteLater();
                         done(Reply(*watcher));
                     });
}

} // namespace

NotificationImage NotificationImage::fromImage(const QImage& image) {
    // One fixed format, so that the bytes lie in the order red, green, blue, alpha whatever the
    // icon's own format was.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    NotificationImage hint;
    hint.width = rgba.width();
    hint.height = rgba.height();
    hint.rowStride = static_cast<int>(rgba.bytesPerLine());
    // QByteArray copies the pixels, which it must, as `rgba` ends with this function. A 48 by 48
    // icon has a row stride of 192 and 9216 bytes.
    hint.data = QByteArray(reinterpret_cast<const char*>(rgba.constBits()),
                           static_cast<qsizetype>(rgba.sizeInBytes()));
    return hint;
}

QDBusArgument& operator<<(QDBusArgument& argument, const NotificationImage& image) {
    argument.beginStructure();
    // The order of the fields is the wire format of the image hint; the reading operator below
    // must keep the same order.
    argument << image.width << image.height << image.rowStride << image.hasAlpha
             << image.bitsPerSample << image.channels << image.data;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, NotificationImage& image) {
    argument.beginStructure();
    argument >> image.width >> image.height >> image.rowStride >> image.hasAlpha >>
        image.bitsPerSample >> image.channels >> image.data;
    argument.endStructure();
    return argument;
}

NotificationService::NotificationService(QObject* parent) : QObject(parent) {
    // Without this registration Qt could not marshal the image inside the hints' variant map.
    qDBusRegisterMetaType<NotificationImage>();
}

bool NotificationService::connectToService() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    // Without a bus the function returns before this point and the flag stays false, so a later
    // call can still subscribe.
    if (!m_subscribed) {
        bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                    SLOT(onActionInvoked(uint, QString)));
        bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                    SLOT(onNotificationClosed(uint, uint)));
        m_subscribed = true;
    }
    return true;
}

// `done` gets nothing when there is no session bus or when either call fails. Without a bus it
// runs before show returns, otherwise later, so callers must cope with both.
void NotificationService::show(const DesktopNotification& notification,
                                std::function<void(std::optional<uint>)> done) {
    if (!connectToService()) {
        done(std::nullopt);
        return;
    }
    // Tests whether the answer is known, not what it is: a stored false skips the question too.
    // Calls made before the first answer arrives each ask for themselves.
    if (m_bodyMarkup) {
        notify(notification, std::move(done));
        return;
    }
    // Asked once a service answers; a service started later is asked again.
    whenAnswered<QDBusPendingReply<QStringList>>(
        QDBusConnection::sessionBus().asyncCall(serviceCall(QStringLiteral("GetCapabilities"))),
        this, [this, notification, done = std::move(done)](const auto& reply) {
            if (reply.isError()) {
                done(std::nullopt);
                return;
            }
            m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
            notify(notification, done);
        });
}

void NotificationService::notify(const DesktopNotification& notification,
                                  std::function<void(std::optional<uint>)> done) {
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("mivo-crm-desktop"));
    if (notification.icon && !notification.icon->isNull()) {
        hints.insert(QStringLiteral("image-data"),
                     QVariant::fromValue(NotificationImage::fromImage(*notification.icon)));
    }
    // A service that reads markup would take the page's "<b>" and "&" as its own.
    const QString body =
        m_bodyMarkup.value_or(false) ? notification.body.toHtmlEscaped() : notification.body;
    QDBusMessage call = serviceCall(QStringLiteral("Notify"));
    // The arguments stand in the order Notify expects: name, id to replace, icon, title, body,
    // actions, hints, timeout. Actions are pairs of key and label, so "Open" is the label of the
    // default action.
    call << QStringLiteral("Mivo CRM") << notification.replacesId
         << QStringLiteral("mivo-crm-desktop") << notification.title << body
         << QStringList{kDefaultAction, QStringLiteral("Open")} << hints << kServerDecidesTimeout;
    whenAnswered<QDBusPendingReply<uint>>(
        QDBusConnection::sessionBus().asyncCall(call), this,
        [done = std::move(done)](const auto& reply) {
            // An error becomes nothing rather than an id of 0, so the caller can tell failure from
            // a shown notification.
            done(reply.isError() ? std::nullopt : std::optional<uint>(reply.value()));
        });
}

void NotificationService::close(uint id) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The bus is used directly, since closing needs no subscription. The reply is not watched, so
    // a failed close goes unreported.
    if (!bus.isConnected())
        return;
    QDBusMessage call = serviceCall(QStringLiteral("CloseNotification"));
    call << id;
    bus.asyncCall(call);
}

void NotificationService::onActionInvoked(uint id, const QString& actionKey) {
    // Other action keys are ignored, as notify offers only this one.
    if (actionKey == kDefaultAction) {
        if (m_activated)
            m_activated(id);
    }
}

void NotificationService::onNotificationClosed(uint id, uint) {
    // The id is passed on without a check that this object showed it, so the listener has to know
    // its own ids. The signal's second value, the reason, is dropped.
    if (m_closed)
        m_closed(id);
}

void NotificationService::onActivated(std::function<void(uint id)> listener) {
    // Replaces the earlier listener; an empty function turns the reports off.
    m_activated = std::move(listener);
}

void NotificationService::onClosed(std::function<void(uint id)> listener) {
    m_closed = std::move(listener);
}

} // namespace mivo

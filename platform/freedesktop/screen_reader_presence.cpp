#include "screen_reader_presence.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace mivo {
namespace {

constexpr char kEngineVariable[] = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";
// The bus answers at once when it is there; the start must not wait on one that hangs.
constexpr int kAnswerTimeoutMs = 500;

} // namespace

bool screenReaderRunning() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled");
    // Asking must not start the accessibility bus on a desktop that runs none.
    get.setAutoStartService(false);
    const QDBusMessage reply = bus.call(get, QDBus::Block, kAnswerTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return false;
    }
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

void exposePagesToScreenReaders() {
#ifdef Q_OS_LINUX
    static const bool decided = [] {
        if (!qEnvironmentVariableIsSet(kEngineVariable) &&
            (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") ||
             screenReaderRunning())) {
            qputenv(kEngineVariable, "1");
        }
        return true;
    }();
    Q_UNUSED(decided);
#endif
}

} // namespace mivo

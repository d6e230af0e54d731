#include "screen_reader_presence.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include <optional>

namespace mivo {
namespace {

// The bus answers at once when it is there; the start must not wait on one that hangs.
constexpr int kAnswerTimeoutMs = 500;

std::optional<QDBusPendingCall>& question() {
    static std::optional<QDBusPendingCall> asked;
    return asked;
}

} // namespace

void askWhetherScreenReaderRuns() {
    if (question()) {
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        question() = QDBusPendingCall::fromCompletedCall(QDBusMessage());
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled");
    // Asking must not start the accessibility bus on a desktop that runs none.
    get.setAutoStartService(false);
    question() = bus.asyncCall(get, kAnswerTimeoutMs);
}

bool screenReaderRunning() {
    askWhetherScreenReaderRuns();
    QDBusPendingCall& call = *question();
    // Blocks on the bus's own reply wait, not a nested event loop; the call's timeout bounds it.
    call.waitForFinished();
    const QDBusMessage reply = call.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return false;
    }
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

} // namespace mivo

#include "single_instance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace mivo::engine {
namespace {

constexpr char kBaseName[] = "mivo-crm-desktop";
constexpr QByteArrayView kActivate = "activate\n";
// "open " and the link, percent-encoded so that it is one line of ASCII. Sent after
// "activate", which a running program of an earlier version answers all the same.
constexpr QByteArrayView kOpenPrefix = "open ";
// Longer lines are no link anyone clicked: the connection is dropped.
constexpr qint64 kMaximumLineLength = 32 * 1024;
constexpr std::chrono::milliseconds kRetryInterval{25};
constexpr int kSocketWaitMs = 1000;

// True when the running program took the request.
bool askToActivate(const QString& serverName, const QString& link) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(kSocketWaitMs)) {
        return false;
    }
    QByteArray request = kActivate.toByteArray();
    if (!link.isEmpty()) {
        request += kOpenPrefix.toByteArray() + link.toUtf8().toPercentEncoding() + '\n';
    }
    socket.write(request);
    if (!socket.waitForBytesWritten(kSocketWaitMs)) {
        return false;
    }
    socket.disconnectFromServer();
    return true;
}

} // namespace

InstanceAddress userInstanceAddress() {
    // The runtime folder is the user's own (mode 0700), so no other user can take the name.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QString base = QString::fromLatin1(kBaseName);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
        base += QLatin1Char('-') + QString::number(::getuid());
    }
    const QDir dir(folder);
    return {dir.filePath(base + QStringLiteral(".lock")),
            dir.filePath(base + QStringLiteral(".socket"))};
}

SingleInstance::Claim SingleInstance::claim(const InstanceAddress& address,
                                            std::chrono::milliseconds patience,
                                            const QString& link) {
    auto lock = std::make_unique<QLockFile>(address.lockFile);
    // Held for the program's whole run: only a dead holder makes the lock stale, never age.
    lock->setStaleLockTime(std::chrono::milliseconds::zero());
    const QDeadlineTimer deadline(patience);
    while (true) {
        if (lock->tryLock(0)) {
            std::unique_ptr<SingleInstance> instance(new SingleInstance(std::move(lock)));
            // Without a server a later start cannot reach this one, but this one still runs.
            instance->listen(address.serverName);
            return {Outcome::First, std::move(instance)};
        }
        if (lock->error() != QLockFile::LockFailedError) {
            // The folder cannot hold a lock: run without the check rather than not at all.
            return {Outcome::First, nullptr};
        }
        if (askToActivate(address.serverName, link)) {
            return {Outcome::HandedOver, nullptr};
        }
        if (deadline.hasExpired()) {
            return {Outcome::Unanswered, nullptr};
        }
        QThread::msleep(static_cast<unsigned long>(kRetryInterval.count()));
    }
}

SingleInstance::SingleInstance(std::unique_ptr<QLockFile> lock) : m_lock(std::move(lock)) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    // A request taken after the loop has ended would raise no window: from then on a later
    // start is refused and waits for the lock, which goes with this process.
    if (auto* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { m_server.close(); });
    }
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine()) {
                    const QByteArray line = socket->readLine(kMaximumLineLength + 1);
                    if (!line.endsWith('\n')) {
                        socket->abort();
                        return;
                    }
                    handleLine(line);
                }
                if (socket->bytesAvailable() > kMaximumLineLength) {
                    socket->abort();
                }
            });
        }
    });
}

void SingleInstance::handleLine(const QByteArray& line) {
    if (line == kActivate) {
        Q_EMIT activationRequested();
        return;
    }
    if (!line.startsWith(kOpenPrefix)) {
        return;
    }
    const QByteArray encoded = line.sliced(kOpenPrefix.size()).chopped(1);
    const QString link = QString::fromUtf8(QByteArray::fromPercentEncoding(encoded));
    if (!link.isEmpty()) {
        Q_EMIT linkHandedOver(link);
    }
}

SingleInstance::~SingleInstance() {
    m_server.close();
}

bool SingleInstance::listen(const QString& serverName) {
    // Holding the lock, any socket file left there is a dead holder's.
    QLocalServer::removeServer(serverName);
    return m_server.listen(serverName);
}

} // namespace mivo::engine

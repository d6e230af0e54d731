#include "single_instance.h"

#include "common/hand_over.h"
#include "peer_user.h"
#include "private_folder.h"
#include "xdg_directory_provider.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>

namespace mivo::engine {
namespace {

constexpr char kBaseName[] = "mivo-crm-desktop";
constexpr char kChannelFolderName[] = "run";
constexpr std::chrono::milliseconds kRetryInterval{25};
constexpr int kSocketWaitMs = 1000;

// The running program's answer; nothing when it did not answer or is not this user's.
std::optional<HandOverReply> handOverTo(const QString& serverName, const std::string& handOver) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(kSocketWaitMs)) {
        return std::nullopt;
    }
    // Someone else's socket under our name gets neither the link nor the window.
    if (!peerIsThisUser(static_cast<int>(socket.socketDescriptor()))) {
        socket.abort();
        return std::nullopt;
    }
    socket.write(handOver.data(), static_cast<qint64>(handOver.size()));
    if (!socket.waitForBytesWritten(kSocketWaitMs)) {
        return std::nullopt;
    }
    char reply = 0;
    const QDeadlineTimer deadline(kSocketWaitMs);
    while (socket.bytesAvailable() < 1 && socket.state() == QLocalSocket::ConnectedState &&
           !deadline.hasExpired()) {
        socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    if (socket.read(&reply, 1) != 1) {
        return std::nullopt;
    }
    socket.disconnectFromServer();
    return static_cast<HandOverReply>(reply);
}

std::optional<std::filesystem::path> channelFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime.startsWith('/') &&
        isPrivateFolder(std::filesystem::path(runtime.toStdString()))) {
        return std::filesystem::path(runtime.toStdString());
    }
    const auto own = XdgDirectoryProvider().applicationSupportFolder();
    if (!own || !makePrivateFolder(*own / kChannelFolderName)) {
        return std::nullopt;
    }
    return *own / kChannelFolderName;
}

} // namespace

std::optional<InstanceAddress> userInstanceAddress() {
    const auto folder = channelFolder();
    if (!folder) {
        return std::nullopt;
    }
    const QDir dir(QString::fromStdString(folder->string()));
    const QString base = QString::fromLatin1(kBaseName);
    return InstanceAddress{dir.filePath(base + QStringLiteral(".lock")),
                           dir.filePath(base + QStringLiteral(".socket"))};
}

SingleInstance::Claim SingleInstance::claim(const InstanceAddress& address,
                                            std::chrono::milliseconds patience,
                                            const std::string& handOver) {
    auto lock = std::make_unique<QLockFile>(address.lockFile);
    // Held for the program's whole run: only a dead holder makes the lock stale, never age.
    lock->setStaleLockTime(std::chrono::milliseconds::zero());
    const QDeadlineTimer deadline(patience);
    while (true) {
        if (lock->tryLock(0)) {
            std::unique_ptr<SingleInstance> instance(new SingleInstance(std::move(lock)));
            // Without a server a later start cannot reach this one, but this one still runs.
            instance->m_listener.listen(address.serverName);
            return {Outcome::First, std::move(instance)};
        }
        if (lock->error() != QLockFile::LockFailedError) {
            // The folder cannot hold a lock: run without the check rather than not at all.
            return {Outcome::First, nullptr};
        }
        const auto reply = handOverTo(address.serverName, handOver);
        if (reply == HandOverReply::Accepted) {
            return {Outcome::HandedOver, nullptr};
        }
        if (reply == HandOverReply::Refused) {
            return {Outcome::Refused, nullptr};
        }
        if (deadline.hasExpired()) {
            return {Outcome::Unanswered, nullptr};
        }
        QThread::msleep(static_cast<unsigned long>(kRetryInterval.count()));
    }
}

SingleInstance::SingleInstance(std::unique_ptr<QLockFile> lock) : m_lock(std::move(lock)) {
    // A request taken after the loop has ended would raise no window: from then on a later
    // start is refused and waits for the lock, which goes with this process.
    if (auto* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { m_listener.close(); });
    }
    connect(&m_listener, &HandOverListener::handedOver, this, [this](const QString& link) {
        Q_EMIT activationRequested();
        if (!link.isEmpty()) {
            Q_EMIT linkHandedOver(link);
        }
    });
}

SingleInstance::~SingleInstance() = default;

} // namespace mivo::engine

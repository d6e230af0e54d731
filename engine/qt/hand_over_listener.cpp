/*
 * Takes messages over a Unix domain socket and reports each well-formed one through handedOver().
 * listen() binds the socket and watches it, acceptPending() takes the waiting connections, and
 * serve() reads one message from each, answers with a single byte and disconnects. m_open rises in
 * serve() and falls on disconnection, which is what the connection limit relies on. Everything
 * runs from the event loop of the object's thread.
 */
#include "hand_over_listener.h"

#include "common/hand_over.h"
#include "peer_user.h"

#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mivo::engine {
namespace {

// A full descriptor table frees up as connections end; until then the pending ones wait.
constexpr std::chrono::milliseconds kAcceptPause{100};
constexpr int kBacklog = 16;

} // namespace

HandOverListener::HandOverListener(QObject* parent) : QObject(parent) {
}

HandOverListener::~HandOverListener() {
    close();
}

bool HandOverListener::listen(const QString& path) {
    close();
    const QByteArray file = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that would fill sun_path exactly is refused too, because the terminating zero,
    // supplied by the zeroed struct, needs a place.
    if (file.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) {
        return false;
    }
    std::memcpy(address.sun_path, file.constData(), file.size());
    m_descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_descriptor < 0) {
        return false;
    }
    ::unlink(file.constData());
    // The folder is private already; the socket is the user's alone all the same.
    const mode_t mask = ::umask(S_IRWXG | S_IRWXO);
    // The umask belongs to the whole process, so it is narrowed for the bind alone and put back
    // straight after.
    const bool bound =
        ::bind(m_descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::umask(mask);
    if (!bound || ::listen(m_descriptor, kBacklog) != 0) {
        close();
        return false;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_descriptor, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { acceptPending(); });
    return true;
}

void HandOverListener::close() {
    // The notifier goes first, so that it never watches a closed descriptor.
    m_notifier.reset();
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
}

void HandOverListener::acceptPending() {
    // One activation may stand for several waiting connections, so accept until none is left.
    while (m_descriptor >= 0) {
        const int client = ::accept4(m_descriptor, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors or memory: listen on, and try again in a moment.
                m_notifier->setEnabled(false);
                // A connection left waiting keeps the descriptor readable, so an enabled notifier
                // would fire without pause. close() may run before the timer does, hence the check
                // for the notifier.
                QTimer::singleShot(kAcceptPause, this, [this] {
                    if (m_notifier) {
                        m_notifier->setEnabled(true);
                    }
                });
            }
            return;
        }
        if (m_open >= kMaxConnections || !peerIsThisUser(client)) {
            ::close(client);
            continue;
        }
        serve(client);
    }
}

void HandOverListener::serve(int descriptor) {
    auto* socket = new QLocalSocket(this);
    // The descriptor is closed by hand only on failure; after success the socket owns it.
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete socket;
        return;
    }
    ++m_open;
    // The deadline covers the whole connection and is not restarted by arriving data. As the
    // socket's child, the timer goes with it.
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, &QLocalSocket::abort);
    deadline->start(kConnectionDeadline);
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        --m_open;
        // The signal can come from within a call on the socket, such as abort(), so it must not be
        // deleted on the spot.
        socket->deleteLater();
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // Until the message is whole, read without taking it off the socket.
        const QByteArray received = socket->peek(static_cast<qint64>(kMaxHandOverBytes) + 1);
        // The peek asks for one byte more than the limit, so an overlong message shows by its
        // size. A partial message within the limit waits for the next readyRead, which looks at it
        // again from its start.
        const auto length = handOverLength(std::string_view(received.constData(), received.size()));
        if (!length) {
            if (received.size() > static_cast<qsizetype>(kMaxHandOverBytes)) {
                socket->abort();
            }
            return;
        }
        const auto handOver = parseHandOver(std::string_view(received.constData(), *length));
        // Answered once: whatever follows the message is not read.
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        const char reply =
            static_cast<char>(handOver ? HandOverReply::Accepted : HandOverReply::Refused);
        socket->write(&reply, 1);
        // The socket closes only after the reply byte has been written out.
        socket->disconnectFromServer();
        if (handOver) {
            Q_EMIT handedOver(QString::fromStdString(handOver->link.value_or(std::string())));
        }
    });
}

} // namespace mivo::engine

/*
 * Turns termination signals into Qt signals by way of a socket pair. The handler writes the
 * signal's number as one byte to one end; a notifier on the other end wakes the event loop, where
 * readSignals emits it. The two descriptors are shared by the whole process, and -1 means that
 * nothing is installed.
 */
#include "termination_signals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mivo::engine {
namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

// The handler's one way out: write() is safe in a signal handler, Qt is not.
int signalWriteEnd = -1;
int signalReadEnd = -1;

void onSignal(int signalNumber) {
    // The interrupted code may be about to read errno, which write() can change.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const auto written = ::write(signalWriteEnd, &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals* TerminationSignals::install(QObject* parent) {
    // A second install would overwrite the descriptors in use; the destructor's reset to -1 allows
    // a new one.
    if (signalReadEnd >= 0) {
        return nullptr;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        return nullptr;
    }
    // Both ends are set before the notifier is made on one and before a handler can write to the
    // other.
    signalReadEnd = ends[0];
    signalWriteEnd = ends[1];
    auto* terminations = new TerminationSignals(parent);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // The first signal asks for the close; the next one finds the default again and ends the
    // process.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signalNumber : kSignals) {
        ::sigaction(signalNumber, &action, nullptr);
    }
    return terminations;
}

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent),
      m_notifier(new QSocketNotifier(signalReadEnd, QSocketNotifier::Read, this)) {
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignals);
}

TerminationSignals::~TerminationSignals() {
    // The default actions come back before the ends close, so no later signal writes to a closed
    // descriptor.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kSignals) {
        ::sigaction(signalNumber, &action, nullptr);
    }
    m_notifier->setEnabled(false);
    ::close(signalReadEnd);
    ::close(signalWriteEnd);
    signalReadEnd = signalWriteEnd = -1;
}

void TerminationSignals::readSignals() {
    unsigned char byte = 0;
    // The socket does not block, so the loop ends once it is drained; SIGTERM, 15 on Linux,
    // arrives as a byte of 15.
    while (::read(signalReadEnd, &byte, 1) == 1) {
        Q_EMIT received(byte);
    }
}

} // namespace mivo::engine

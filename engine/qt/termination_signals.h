#pragma once

#include <QObject>

class QSocketNotifier;

namespace mivo::engine {

// The desktop ends programs at logout and shutdown with SIGTERM, a terminal with SIGINT or
// SIGHUP. Each arrives here on the event loop, so that the program can end as a close of its
// window does: log lines written, cookies on disk. A second signal of the same kind ends the
// process at once, for a close that hangs.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // One per process; nothing when the signals cannot be caught, and they end it as before.
    static TerminationSignals* install(QObject* parent);
    ~TerminationSignals() override;

Q_SIGNALS:
    void received(int signalNumber);

private:
    explicit TerminationSignals(QObject* parent);
    void readSignals();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace mivo::engine

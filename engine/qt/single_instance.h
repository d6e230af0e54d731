#pragma once

#include "hand_over_listener.h"

#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace mivo::engine {

// Where one user's running program is found: a lock that only one process holds, and the
// local socket that process listens on, both in a folder only the user can enter.
struct InstanceAddress {
    QString lockFile;
    QString serverName;
};

// In the user's runtime folder ($XDG_RUNTIME_DIR) when that is private, else in a private
// folder inside the program's own folder. Nothing when neither can be had.
std::optional<InstanceAddress> userInstanceAddress();

// One running program per user. The first start holds the lock for its whole life and
// listens; a later start asks it to come to the front and ends before it starts a web engine
// of its own on the same profile.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        // This process is the one: it keeps the returned object for as long as it runs.
        First,
        // The running program came to the front; this process ends with 0.
        HandedOver,
        // The running program refused the message.
        Refused,
        // Another live process holds the lock and never answered.
        Unanswered,
    };

    struct Claim {
        Outcome outcome;
        std::unique_ptr<SingleInstance> instance;
    };

    // Takes the lock, or hands handOver (a message of composeHandOver) to its holder, when the
    // holder runs as this user. A lock whose holder has died is taken over. `patience` bounds
    // the wait for a holder that has the lock but is not listening yet (both were started at
    // the same moment) or any more (it is shutting down).
    static Claim claim(const InstanceAddress& address, std::chrono::milliseconds patience,
                       const std::string& handOver);

    ~SingleInstance() override;

Q_SIGNALS:
    // A later start asked for the window.
    void activationRequested();
    // A later start handed over the link it was started with; after activationRequested.
    void linkHandedOver(const QString& link);

private:
    explicit SingleInstance(std::unique_ptr<QLockFile> lock);

    std::unique_ptr<QLockFile> m_lock;
    HandOverListener m_listener;
};

} // namespace mivo::engine

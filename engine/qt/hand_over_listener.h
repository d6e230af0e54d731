#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace mivo::engine {

// Listens on a local socket for the messages of later starts. Only this user's processes are
// heard; each connection has a deadline and only a few are open at once, and running out of
// descriptors pauses taking connections rather than ending the listening.
class HandOverListener : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxConnections = 8;
    static constexpr std::chrono::milliseconds kConnectionDeadline{2000};

    explicit HandOverListener(QObject* parent = nullptr);
    ~HandOverListener() override;

    // Replaces whatever is at the path: the caller holds the lock that goes with it.
    bool listen(const QString& path);
    void close();

Q_SIGNALS:
    // A well-formed message arrived; link is empty when it carried none.
    void handedOver(const QString& link);

private:
    void acceptPending();
    void serve(int descriptor);

    int m_descriptor = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_open = 0;
};

} // namespace mivo::engine

#pragma once

#include "facilities.h"

#include <QDBusConnection>
#include <QObject>

namespace mivo {

// The end of a sleep as logind announces it on the system bus: PrepareForSleep(false) from
// org.freedesktop.login1. Signals from anyone else on the bus are not heard.
class LogindResumeWatch final : public QObject, public ResumeWatch {
    Q_OBJECT
public:
    explicit LogindResumeWatch(const QDBusConnection& systemBus, QObject* parent = nullptr);

    void onResumed(std::function<void()> listener) override;
    // Whether the bus took the subscription; false without a system bus.
    bool listening() const { return m_listening; }

private Q_SLOTS:
    void onPrepareForSleep(bool goingToSleep);

private:
    QDBusConnection m_bus;
    std::function<void()> m_listener;
    bool m_listening = false;
};

} // namespace mivo

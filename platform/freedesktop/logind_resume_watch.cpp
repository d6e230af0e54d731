/*
 * Subscribes to logind's sleep signal once, in the constructor, and calls a single listener when
 * the system wakes. A signal that arrives before a listener is set is dropped.
 */
#include "logind_resume_watch.h"

namespace mivo {

LogindResumeWatch::LogindResumeWatch(const QDBusConnection& systemBus, QObject* parent)
    : QObject(parent), m_bus(systemBus) {
    if (!m_bus.isConnected()) {
        return;
    }
    // Naming the service makes the bus deliver only what its owner sends.
    m_listening = m_bus.connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(onPrepareForSleep(bool)));
}

void LogindResumeWatch::onResumed(std::function<void()> listener) {
    m_listener = std::move(listener);
}

void LogindResumeWatch::onPrepareForSleep(bool goingToSleep) {
    if (goingToSleep || !m_listener) {
        return;
    }
    // A copy is called, so that the listener may set another through onResumed without destroying
    // the function that is still running.
    const auto listener = m_listener;
    listener();
}

} // namespace mivo

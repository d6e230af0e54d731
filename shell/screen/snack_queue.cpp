/*
 * Keeps messages in a FIFO and puts them on the host one bar at a time. A new message is queued
 * first and started at once if no bar is up. After that the chain drives itself: a bar's
 * destruction calls showNext, which takes the front of the queue until it is empty.
 */
#include "snack_queue.h"

namespace mivo {

SnackQueue::SnackQueue(QWidget& host, std::chrono::milliseconds displayTime)
    : QObject(&host), m_host(host), m_displayTime(displayTime) {
}

void SnackQueue::show(const QString& message) {
    show(message, QString(), {});
}

void SnackQueue::show(const QString& message, const QString& actionLabel,
                      std::function<void()> action) {
    m_waiting.push_back(Waiting{message, actionLabel, std::move(action)});
    // The bar on screen is not counted: with A shown and B, C, D waiting, E pushes out B.
    while (m_waiting.size() > kMaximumWaiting) {
        m_waiting.pop_front();
    }
    if (!m_shown) {
        showNext();
    }
}

QStringList SnackQueue::pending() const {
    QStringList messages;
    if (m_shown) {
        messages << m_shown->message();
    }
    for (const Waiting& waiting : m_waiting) {
        messages << waiting.message;
    }
    return messages;
}

void SnackQueue::showNext() {
    if (m_waiting.empty()) {
        return;
    }
    Waiting next = std::move(m_waiting.front());
    m_waiting.pop_front();
    // Waiting's time scaled for the action, so that tests with short times stay short.
    const auto time = next.action ? m_displayTime * SnackBar::kActionDisplayTime.count() /
                                        SnackBar::kDisplayTime.count()
                                  : m_displayTime;
    // The action is moved out here, after its presence chose the time: 4000 ms becomes 4000 *
    // 10000 / 4000 = 10000 ms.
    m_shown = SnackBar::present(m_host, next.message, time, next.actionLabel,
                                std::move(next.action));
    // QPointer is cleared before destroyed() is emitted, so m_shown is already null when showNext
    // finds nothing waiting.
    connect(m_shown, &QObject::destroyed, this, &SnackQueue::showNext);
}

} // namespace mivo

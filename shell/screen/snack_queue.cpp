#include "snack_queue.h"

namespace mivo {

SnackQueue::SnackQueue(QWidget& host, std::chrono::milliseconds displayTime)
    : QObject(&host), m_host(host), m_displayTime(displayTime) {
}

void SnackQueue::show(const QString& message) {
    m_waiting.push_back(message);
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
    for (const QString& message : m_waiting) {
        messages << message;
    }
    return messages;
}

void SnackQueue::showNext() {
    if (m_waiting.empty()) {
        return;
    }
    m_shown = SnackBar::present(m_host, m_waiting.front(), m_displayTime);
    m_waiting.pop_front();
    connect(m_shown, &QObject::destroyed, this, &SnackQueue::showNext);
}

} // namespace mivo

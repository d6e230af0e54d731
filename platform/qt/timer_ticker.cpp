#include "timer_ticker.h"

namespace mivo {

TimerTicker::TimerTicker() {
    m_timer.setInterval(std::chrono::seconds(1));
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        // A copy: the listener may stop or restart the ticker.
        const auto tick = m_tick;
        if (tick) {
            tick();
        }
    });
}

void TimerTicker::start(std::function<void()> tick) {
    m_tick = std::move(tick);
    m_timer.start();
}

void TimerTicker::stop() {
    m_timer.stop();
    m_tick = nullptr;
}

} // namespace mivo

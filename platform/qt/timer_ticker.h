#pragma once

#include "facilities.h"

#include <QTimer>

namespace mivo {

// Ticks from a QTimer on the thread that made it.
class TimerTicker final : public Ticker {
public:
    TimerTicker();
    void start(std::function<void()> tick) override;
    void stop() override;

private:
    QTimer m_timer;
    std::function<void()> m_tick;
};

} // namespace mivo

/*
 * Walks a fixed table of waits and stays on its last entry until restarted.
 */
#include "retry_schedule.h"

#include <array>

namespace mivo {

std::chrono::seconds RetrySchedule::takeNextWait() {
    using std::chrono::seconds;
    static constexpr std::array kWaits{seconds(5), seconds(15), seconds(30), seconds(60)};
    const std::size_t index = m_taken < kWaits.size() ? m_taken : kWaits.size() - 1;
    // Stops at 4: calls give 5, 15, 30, 60, 60 seconds.
    if (m_taken < kWaits.size()) {
        ++m_taken;
    }
    return kWaits[index];
}

} // namespace mivo

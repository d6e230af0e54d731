#pragma once

#include <chrono>
#include <cstddef>

namespace mivo {

// The waits before each automatic try of a page that failed: short at first, while a blip is
// likely, then once a minute for as long as the page stays unreachable.
class RetrySchedule {
public:
    // The wait before the next try; each call moves on to the one after.
    std::chrono::seconds takeNextWait();
    // The next wait is the first again.
    void restart() { m_taken = 0; }

private:
    std::size_t m_taken = 0;
};

} // namespace mivo

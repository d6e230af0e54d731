#include "page_call_gate.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mivo {
namespace {

// Longer than any name the bridge's script makes; kept short so a forged one costs nothing.
constexpr std::size_t kDocumentNameLimit = 64;
// Past this a count is no count of calls a page could have made.
constexpr double kLargestCount = 1.0e12;

} // namespace

PageCallGate::Verdict PageCallGate::admit(std::string_view document, std::size_t chars,
                                          Clock::time_point now) {
    document = document.substr(0, kDocumentNameLimit);
    if (document != m_document || m_refilledAt == Clock::time_point{}) {
        m_document.assign(document);
        m_allowance = kPageCallBurst;
        m_refilledAt = now;
    } else if (now > m_refilledAt) {
        const std::chrono::duration<double> elapsed = now - m_refilledAt;
        m_allowance = std::min(kPageCallBurst, m_allowance + elapsed.count() * kPageCallsPerSecond);
        m_refilledAt = now;
    }
    // A call too large is refused before it costs any of the allowance.
    if (chars > kPageCallCharLimit) {
        ++m_givenUp;
        return Verdict::TooLarge;
    }
    if (m_allowance < 1) {
        ++m_givenUp;
        return Verdict::TooFast;
    }
    m_allowance -= 1;
    return Verdict::Admitted;
}

void PageCallGate::countGivenUpInPage(double reported) {
    if (reported >= 1 && reported <= kLargestCount && reported == std::floor(reported)) {
        m_givenUp += static_cast<std::int64_t>(reported);
    }
}

std::int64_t PageCallGate::takeGivenUp() {
    return std::exchange(m_givenUp, 0);
}

} // namespace mivo

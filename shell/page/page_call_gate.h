#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mivo {

// What one page call may carry, in UTF-16 code units of its name and argument text: a
// tracker's message held to the page bounds fits many times over.
inline constexpr std::size_t kPageCallCharLimit = 256 * 1024;
// How many calls a document may make at once, and how many more each second after that.
inline constexpr double kPageCallBurst = 200;
inline constexpr double kPageCallsPerSecond = 100;

// The program's own bounds on the calls a page makes through the bridge, whatever the page's
// script does: a size bound per call and a rate bound per document. Every call it refuses is
// counted, with those the bridge's script gave up in the page, until the count is taken.
class PageCallGate {
public:
    using Clock = std::chrono::steady_clock;

    enum class Verdict { Admitted, TooLarge, TooFast };

    // `document` names the document the call comes from; a new name starts a full allowance.
    Verdict admit(std::string_view document, std::size_t chars, Clock::time_point now);
    // The bridge's own script tells how many calls it gave up in the page; anything but a
    // whole positive number is no count.
    void countGivenUpInPage(double reported);
    // The calls given up since the count was last taken.
    std::int64_t givenUp() const { return m_givenUp; }
    std::int64_t takeGivenUp();

private:
    std::string m_document;
    double m_allowance = 0;
    Clock::time_point m_refilledAt{};
    std::int64_t m_givenUp = 0;
};

} // namespace mivo

/*
 * Prints the steps of the start to stderr with the milliseconds since a shared zero, when the
 * environment switches this on. beginStartTimeline puts the zero into the environment, and
 * markStartStep reads it back through zeroNanoseconds, which keeps its first answer. The zero must
 * therefore be written before the first step is marked.
 */
#include "start_timeline.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace mivo {
namespace {

constexpr char kSwitchVariable[] = "MIVO_START_TIMELINE";
constexpr char kZeroVariable[] = "MIVO_START_TIMELINE_ZERO_NS";

// The steady clock is used so that setting the wall clock during the start cannot distort the
// intervals.
long long nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool switchedOn() {
    static const bool on = [] {
        // Only the exact text "1" switches it on, and a later change of the variable has no
        // effect.
        const char* value = std::getenv(kSwitchVariable);
        return value && std::strcmp(value, "1") == 0;
    }();
    return on;
}

// Read once: the executable's copy wrote it before the module's copy first asks.
long long zeroNanoseconds() {
    static const long long zero = [] {
        const char* value = std::getenv(kZeroVariable);
        // Without the variable the first call becomes the zero.
        return value ? std::atoll(value) : nowNanoseconds();
    }();
    return zero;
}

} // namespace

bool startTimelineOn() {
    return switchedOn();
}

void beginStartTimeline() {
    if (!switchedOn()) {
        return;
    }
    const std::string zero = std::to_string(nowNanoseconds());
#ifdef _WIN32
    _putenv_s(kZeroVariable, zero.c_str());
#else
    // The 1 overwrites a zero inherited from a parent process.
    setenv(kZeroVariable, zero.c_str(), 1);
#endif
    // The zero on the wall clock too, so that a server's times can be put on the timeline.
    const auto wall = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    std::fprintf(stderr, "start timeline zero: %lld.%06lld s since 1970\n", wall / 1000000,
                 wall % 1000000);
    markStartStep("main entered");
}

void markStartStep(const char* step) {
    if (!switchedOn()) {
        return;
    }
    const double milliseconds = static_cast<double>(nowNanoseconds() - zeroNanoseconds()) / 1e6;
    std::fprintf(stderr, "start timeline: %8.1f ms  %s\n", milliseconds, step);
}

} // namespace mivo

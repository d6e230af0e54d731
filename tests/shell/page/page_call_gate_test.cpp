#include "page_call_gate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace mivo::testing {
namespace {

using namespace std::chrono_literals;

// `count` calls of `chars` from `document`, all at `at` after the start.
struct Calls {
    const char* document;
    int count;
    std::chrono::milliseconds at;
    std::size_t chars = 100;
};

struct GateCase {
    const char* name;
    std::vector<Calls> calls;
    int admitted;
    std::int64_t givenUp;
};

class PageCallGateRates : public ::testing::TestWithParam<GateCase> {};

// Fault guarded against: a page script that reached the transport wrote 5,000 records in one
// burst and 1.5 GB of text, as the only bounds were in the page.
TEST_P(PageCallGateRates, EveryCallIsAdmittedOrCounted) {
    PageCallGate gate;
    const auto start = PageCallGate::Clock::time_point{} + 1h;
    int admitted = 0;
    int calls = 0;
    for (const Calls& batch : GetParam().calls) {
        for (int i = 0; i < batch.count; ++i, ++calls) {
            admitted += gate.admit(batch.document, batch.chars, start + batch.at) ==
                        PageCallGate::Verdict::Admitted;
        }
    }
    EXPECT_EQ(admitted, GetParam().admitted);
    EXPECT_EQ(gate.takeGivenUp(), GetParam().givenUp);
    EXPECT_EQ(admitted + GetParam().givenUp, calls);
    EXPECT_EQ(gate.takeGivenUp(), 0) << "a count is taken once";
}

constexpr auto kBurst = static_cast<int>(kPageCallBurst);
constexpr auto kPerSecond = static_cast<int>(kPageCallsPerSecond);

INSTANTIATE_TEST_SUITE_P(
    Calls, PageCallGateRates,
    ::testing::Values(
        GateCase{"BurstFits", {{"a", kBurst, 0ms}}, kBurst, 0},
        GateCase{"FloodPastTheBurst", {{"a", 5000, 0ms}}, kBurst, 5000 - kBurst},
        GateCase{"AllowanceComesBackWithTime",
                 {{"a", kBurst + 10, 0ms}, {"a", kPerSecond + 10, 1000ms}},
                 kBurst + kPerSecond, 20},
        GateCase{"LongPauseGivesNoMoreThanTheBurst",
                 {{"a", kBurst, 0ms}, {"a", 1000, 3600s}}, 2 * kBurst, 1000 - kBurst},
        GateCase{"NewDocumentStartsAfresh",
                 {{"a", kBurst + 5, 0ms}, {"b", kBurst + 5, 10ms}}, 2 * kBurst, 10},
        GateCase{"ClockGoingBackGivesNothing",
                 {{"a", kBurst, 1000ms}, {"a", 10, 0ms}}, kBurst, 10},
        GateCase{"LargestCallFits", {{"a", 3, 0ms, kPageCallCharLimit}}, 3, 0},
        GateCase{"LargerCallRefusedWithoutCostingTheAllowance",
                 {{"a", 50, 0ms, kPageCallCharLimit + 1}, {"a", kBurst, 0ms}}, kBurst, 50}),
    [](const auto& info) { return std::string(info.param.name); });

struct PageCountCase {
    const char* name;
    double reported;
    std::int64_t counted;
};

class PageCallGateCounts : public ::testing::TestWithParam<PageCountCase> {};

// The bridge's script counts what it gave up in the page; only a whole positive number is a
// count, and it adds to what the gate refused itself.
TEST_P(PageCallGateCounts, OnlyAWholePositiveNumberCounts) {
    PageCallGate gate;
    const auto now = PageCallGate::Clock::time_point{} + 1h;
    gate.admit("a", kPageCallCharLimit + 1, now);
    gate.countGivenUpInPage(GetParam().reported);
    EXPECT_EQ(gate.takeGivenUp(), 1 + GetParam().counted);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, PageCallGateCounts,
    ::testing::Values(PageCountCase{"None", 0, 0}, PageCountCase{"One", 1, 1},
                      PageCountCase{"Many", 194745, 194745},
                      PageCountCase{"Negative", -5, 0}, PageCountCase{"Fraction", 2.5, 0},
                      PageCountCase{"NotANumber", std::nan(""), 0},
                      PageCountCase{"Infinite", std::numeric_limits<double>::infinity(), 0},
                      PageCountCase{"PastAnyCount", 1e300, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo::testing

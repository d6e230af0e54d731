// When a start clears the engine's caches: after three unexpected ends in a row, each within
// seconds of its start; a clean end or a run that lived longer starts the count over.
#include "crash_loop.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace mivo {
namespace {

using namespace std::chrono_literals;

// How one run ended: cleanly, or unexpectedly after it had lived `lived`.
struct RunEnd {
    bool clean;
    std::chrono::steady_clock::duration lived;
};

constexpr RunEnd kClean{true, 0s};
constexpr RunEnd crashAfter(std::chrono::steady_clock::duration lived) {
    return {false, lived};
}

struct LoopCase {
    const char* name;
    // The count the marker found at the first start holds; nothing: no marker.
    std::optional<int> firstMarker;
    std::vector<RunEnd> runs;
    // The starts (0 = the first) that clear the caches, counting one more start after the runs.
    std::vector<int> clearingStarts;
};

void PrintTo(const LoopCase& row, std::ostream* out) {
    *out << row.name;
}

class CrashLoopRule : public ::testing::TestWithParam<LoopCase> {};

TEST_P(CrashLoopRule, ClearsAfterThreeShortUnexpectedEndsInARow) {
    const auto& row = GetParam();
    std::optional<int> marker = row.firstMarker;
    std::vector<int> clearing;
    for (int start = 0; start <= static_cast<int>(row.runs.size()); ++start) {
        const CrashLoopStart begun = crashLoopStart(marker);
        if (begun.clearCaches) {
            clearing.push_back(start);
        }
        if (start == static_cast<int>(row.runs.size())) {
            break;
        }
        const RunEnd& end = row.runs[start];
        // A clean end takes the marker away; any other end leaves what the run last wrote.
        marker = end.clean ? std::nullopt
                           : std::optional(shortEndsAfter(begun.shortEndsIfThisEndsSoon, end.lived));
    }
    EXPECT_EQ(clearing, row.clearingStarts);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CrashLoopRule,
    ::testing::Values(
        LoopCase{"FirstStartEver", std::nullopt, {}, {}},
        LoopCase{"ThreeQuickCrashes", std::nullopt,
                 {crashAfter(1s), crashAfter(2s), crashAfter(9s)}, {3}},
        LoopCase{"TwoQuickCrashesAreNotALoop", std::nullopt, {crashAfter(1s), crashAfter(1s)}, {}},
        LoopCase{"TenSecondsIsNotQuick", std::nullopt,
                 {crashAfter(1s), crashAfter(1s), crashAfter(10s)}, {}},
        LoopCase{"LongRunInBetweenStartsOver", std::nullopt,
                 {crashAfter(1s), crashAfter(1s), crashAfter(3min), crashAfter(1s),
                  crashAfter(1s)},
                 {}},
        LoopCase{"CleanEndInBetweenStartsOver", std::nullopt,
                 {crashAfter(1s), crashAfter(1s), kClean, crashAfter(1s), crashAfter(1s)}, {}},
        LoopCase{"CountsAgainAfterClearing", std::nullopt,
                 {crashAfter(1s), crashAfter(1s), crashAfter(1s), crashAfter(1s), crashAfter(1s),
                  crashAfter(1s)},
                 {3, 6}},
        LoopCase{"OneQuickCrashAfterClearingIsNotALoop", std::nullopt,
                 {crashAfter(1s), crashAfter(1s), crashAfter(1s), crashAfter(1s)}, {3}},
        LoopCase{"OlderMarkerWithoutCountIsZero", 0,
                 {crashAfter(1s), crashAfter(1s)}, {}},
        LoopCase{"MarkerOfALoopClearsAtOnce", 3, {}, {0}},
        LoopCase{"DamagedNegativeCountIsZero", -5,
                 {crashAfter(1s), crashAfter(1s), crashAfter(1s)}, {3}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo

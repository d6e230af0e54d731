/*
 * Checks the run marker's text form from both sides: runMarkerText must produce one exact line
 * that parseRunMarker reads back, and parseRunMarker must leave out each field it cannot read as a
 * whole integer. Fields are judged one by one, so a damaged marker can still yield the process id.
 */
#include "run_marker.h"

#include <gtest/gtest.h>

#include <string>

namespace mivo {
namespace {

using std::chrono::microseconds;
using std::chrono::system_clock;

TEST(RunMarkerTest, TheTextReadsBackAsWritten) {
    // The digits below a second are not zero, so rounding to seconds or milliseconds would show.
    const system_clock::time_point startedAt{microseconds(1700000000123456)};
    const std::string text = runMarkerText(4711, startedAt, 2);

    EXPECT_EQ(text, "{\"pid\":4711,\"started_at_us\":1700000000123456,\"short_ends\":2}\n");
    const RunMarker told = parseRunMarker(text);
    EXPECT_EQ(told.processId, 4711);
    EXPECT_EQ(told.startedAt, startedAt);
    EXPECT_EQ(told.shortEnds, 2);
}

// An empty optional means the parser must report that field as absent, not as zero.
struct MarkerRow {
    const char* name;
    const char* text;
    std::optional<std::int64_t> processId;
    std::optional<std::int64_t> startedAtMicroseconds;
    // A marker of a run before the crash-loop count has none.
    std::optional<int> shortEnds = std::nullopt;
};

void PrintTo(const MarkerRow& row, std::ostream* out) {
    *out << row.name;
}

class RunMarkerParseTest : public testing::TestWithParam<MarkerRow> {};

// Fault guarded against: a torn or foreign marker taken for a time or a process it never named.
TEST_P(RunMarkerParseTest, ReadsOnlyWholeIntegers) {
    const MarkerRow& row = GetParam();
    const RunMarker told = parseRunMarker(row.text);

    EXPECT_EQ(told.processId, row.processId);
    if (row.startedAtMicroseconds) {
        ASSERT_TRUE(told.startedAt);
        // Compared as durations, because the clock's own tick may be finer than a microsecond.
        EXPECT_EQ(told.startedAt->time_since_epoch(), microseconds(*row.startedAtMicroseconds));
    } else {
        EXPECT_FALSE(told.startedAt);
    }
    EXPECT_EQ(told.shortEnds, row.shortEnds);
}

// In the torn row the pid is closed by a comma and counts, while 17000 runs into the end of the
// text and may have lost digits, so it does not. A fraction or an exponent is refused, even 1e6. A
// time may be negative, a count may not. 4294967296 is 2 to the power 32 and would wrap to 0 in a
// 32-bit int, so it must be dropped instead.
INSTANTIATE_TEST_SUITE_P(
    Rows, RunMarkerParseTest,
    testing::Values(
        MarkerRow{"spacedAndReordered", " { \"started_at_us\" : 12 ,\n \"pid\" : 7 }", 7, 12},
        MarkerRow{"empty", "", std::nullopt, std::nullopt},
        MarkerRow{"tornInTheMiddle", "{\"pid\":4711,\"started_at_us\":17000", 4711, std::nullopt},
        MarkerRow{"notAnObject", "[\"pid\",1]", std::nullopt, std::nullopt},
        MarkerRow{"stringValues", "{\"pid\":\"7\",\"started_at_us\":\"12\"}", std::nullopt,
                  std::nullopt},
        MarkerRow{"fraction", "{\"pid\":7.5,\"started_at_us\":1e6}", std::nullopt, std::nullopt},
        MarkerRow{"negativeTime", "{\"pid\":7,\"started_at_us\":-5}", 7, -5},
        MarkerRow{"tooLarge", "{\"pid\":99999999999999999999}", std::nullopt, std::nullopt},
        MarkerRow{"withCount", "{\"pid\":7,\"started_at_us\":12,\"short_ends\":3}", 7, 12, 3},
        MarkerRow{"negativeCount", "{\"pid\":7,\"short_ends\":-1}", 7, std::nullopt},
        MarkerRow{"countBeyondInt", "{\"pid\":7,\"short_ends\":4294967296}", 7, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo

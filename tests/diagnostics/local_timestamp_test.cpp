/*
 * Checks the text `formatLocalTimestamp` gives for fixed moments in fixed time zones. Each case
 * sets TZ through `TimeZone` before formatting and puts the old zone back afterwards, so cases do
 * not affect one another.
 */
#include "local_timestamp.h"
#include "scoped_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace mivo {
namespace {

using namespace std::chrono;

// Pins the process's time zone for one test.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        m_zone.emplace(std::initializer_list<std::pair<const char*, const char*>>{{"TZ", zone}});
        // The C library keeps its own copy of the zone, so it has to read TZ again after the
        // change.
        tzset();
    }
    ~TimeZone() {
        m_zone.reset(); // the old zone back before the library reads it again
        tzset();
    }

private:
    // Optional so that the destructor can end it before calling `tzset`; a plain member would
    // restore TZ after the destructor's body, too late for that call.
    std::optional<::testing::ScopedEnvironment> m_zone;
};

struct TimestampCase {
    const char* name;
    const char* zone;
    system_clock::time_point when;
    std::string expected;
};

// 2025-03-04T09:05:07Z
constexpr seconds kMorning{1741079107};

class LocalTimestamp : public ::testing::TestWithParam<TimestampCase> {};

TEST_P(LocalTimestamp, WritesLocalTimeWithThreeOrSixFractionDigits) {
    TimeZone zone(GetParam().zone);
    EXPECT_EQ(formatLocalTimestamp(GetParam().when), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, LocalTimestamp,
    ::testing::Values(
        TimestampCase{"Microseconds", "UTC", system_clock::time_point(kMorning + microseconds(42318)),
                      "2025-03-04T09:05:07.042318"},
        TimestampCase{"WholeMillisecond", "UTC",
                      system_clock::time_point(kMorning + milliseconds(42)),
                      "2025-03-04T09:05:07.042"},
        TimestampCase{"WholeSecond", "UTC", system_clock::time_point(kMorning),
                      "2025-03-04T09:05:07.000"},
        TimestampCase{"OneMicrosecond", "UTC", system_clock::time_point(kMorning + microseconds(1)),
                      "2025-03-04T09:05:07.000001"},
        TimestampCase{"LocalZoneNoDesignator", "IST-5:30",
                      system_clock::time_point(kMorning + microseconds(999999)),
                      "2025-03-04T14:35:07.999999"},
        TimestampCase{"DayRollsOverInLocalTime", "UTC-10",
                      system_clock::time_point(seconds(1741046400) + milliseconds(5)),
                      "2025-03-04T10:00:00.005"},
        TimestampCase{"MidnightHourIsZero", "UTC",
                      system_clock::time_point(seconds(1741046400)),
                      "2025-03-04T00:00:00.000"},
        TimestampCase{"BeforeTheEpochStillPadded", "UTC",
                      system_clock::time_point(seconds(-1) + microseconds(500)),
                      "1969-12-31T23:59:59.000500"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo

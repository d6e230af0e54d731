/*
 * Floods an `ActivityLog` with batches of page and program records and checks what survives the
 * count and byte limits. A table row gives the batches, how many records of either side the log
 * should keep, and how many of them its newest 80 should hold. The same test body also checks that
 * the byte total matches the records and that the order is newest first.
 */
#include "activity_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mivo {
namespace {

using Json = nlohmann::ordered_json;

// `count` records of one side, each carrying `pad` characters of text.
struct Batch {
    RecordSource source;
    int count;
    std::size_t pad = 0;
};

struct Share {
    std::size_t page;
    std::size_t program;
};

struct LogBoundsCase {
    const char* name;
    std::vector<Batch> batches;  // recorded in this order
    Share kept;                  // what the log holds afterwards
    Share reported;              // what the newest 80 hold
};

// GoogleTest finds this by argument lookup and prints the row's name in a failure instead of its
// raw bytes.
void PrintTo(const LogBoundsCase& row, std::ostream* out) {
    *out << row.name;
}

Share shareOf(const std::vector<ActivityEvent>& records) {
    Share share{0, 0};
    for (const auto& record : records) {
        ++(record.source() == RecordSource::Page ? share.page : share.program);
    }
    return share;
}

class ActivityLogBounds : public ::testing::TestWithParam<LogBoundsCase> {};

TEST_P(ActivityLogBounds, EachSideKeepsItsHalfWithinTheLimits) {
    ActivityLog log;
    int n = 0;
    for (const Batch& batch : GetParam().batches) {
        for (int i = 0; i < batch.count; ++i) {
            // `n` runs on across batches, so a higher number means a later record whichever side
            // it came from; the order checks below rest on that.
            log.add(ActivityEvent::make("r", "t", Json{{"n", n++}, {"pad", std::string(batch.pad, 'x')}},
                                        batch.source));
        }
    }
    const auto& records = log.records();
    const std::vector<ActivityEvent> all(records.begin(), records.end());
    const Share kept = shareOf(all);
    EXPECT_EQ(kept.page, GetParam().kept.page);
    EXPECT_EQ(kept.program, GetParam().kept.program);
    EXPECT_LE(records.size(), kActivityLogLimit);

    std::size_t bytes = 0;
    for (const auto& record : records) bytes += record.bytes();
    EXPECT_EQ(log.bytes(), bytes);
    // A lone record may exceed the byte limit, because the newest one is kept whatever its size.
    EXPECT_TRUE(records.size() == 1 || bytes <= kActivityLogByteLimit) << bytes;

    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().json()["n"], n - 1) << "the newest record is always kept";
    for (std::size_t i = 1; i < records.size(); ++i) {
        EXPECT_GT(records[i - 1].json()["n"], records[i].json()["n"]) << "newest first";
    }

    const auto newest = log.newest(80);
    const Share reported = shareOf(newest);
    EXPECT_EQ(reported.page, GetParam().reported.page);
    EXPECT_EQ(reported.program, GetParam().reported.program);
    for (std::size_t i = 1; i < newest.size(); ++i) {
        EXPECT_GT(newest[i - 1].json()["n"], newest[i].json()["n"]) << "newest first";
    }
}

constexpr auto kPage = RecordSource::Page;
constexpr auto kProgram = RecordSource::Program;

// The newest 80 do not treat the sides alike: three old program records still show after 5000 page
// records (77 and 3), while ten old page records stay in the log but give way to 80 newer program
// ones. In the heavy rows bytes decide: ten page records of 100000 characters and twenty program
// records of 1000 come to about 1.02 million, and an eleventh page record would pass the limit.
INSTANTIATE_TEST_SUITE_P(
    Floods, ActivityLogBounds,
    ::testing::Values(
        LogBoundsCase{"ProgramAlone", {{kProgram, 151}}, {0, 150}, {0, 80}},
        LogBoundsCase{"PageAlone", {{kPage, 151}}, {150, 0}, {80, 0}},
        LogBoundsCase{"PageFloodAfterTheProgramsHistory",
                      {{kProgram, 100}, {kPage, 5000}}, {75, 75}, {40, 40}},
        LogBoundsCase{"PageFloodAfterAShortHistory",
                      {{kProgram, 3}, {kPage, 5000}}, {147, 3}, {77, 3}},
        LogBoundsCase{"ProgramRecordsPushOutTheirOwnFirst",
                      {{kPage, 10}, {kProgram, 200}}, {10, 140}, {0, 80}},
        LogBoundsCase{"HeavyPageRecordsWithinTheBytes",
                      {{kProgram, 20, 1000}, {kPage, 100, 100000}}, {10, 20}, {10, 20}},
        LogBoundsCase{"HeavyProgramRecordsWithinTheBytes",
                      {{kProgram, 30, 100000}}, {0, 10}, {0, 10}},
        LogBoundsCase{"OneRecordPastTheBytesStays",
                      {{kProgram, 5}, {kPage, 1, 2000000}}, {1, 0}, {1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo

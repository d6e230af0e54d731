#include "start_timeline.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace mivo {
namespace {

struct Row {
    const char* name;
    const char* switchValue; // null: not in the environment
    const char* expectedStderr;
};

// Each row runs in a child of its own: the switch is read once per process. Nothing in the
// parent may call the timeline, or the children would inherit its decision.
class StartTimelineTest : public ::testing::TestWithParam<Row> {};

TEST_P(StartTimelineTest, PrintsOnlyWhenSwitchedOn) {
    const Row& row = GetParam();
    EXPECT_EXIT(
        {
            unsetenv("MIVO_START_TIMELINE_ZERO_NS");
            if (row.switchValue) {
                setenv("MIVO_START_TIMELINE", row.switchValue, 1);
            } else {
                unsetenv("MIVO_START_TIMELINE");
            }
            beginStartTimeline();
            markStartStep("first page request sent");
            std::exit(startTimelineOn() ? 3 : 0);
        },
        ::testing::ExitedWithCode(row.switchValue && std::string(row.switchValue) == "1" ? 3 : 0),
        row.expectedStderr);
}

INSTANTIATE_TEST_SUITE_P(
    Switch, StartTimelineTest,
    ::testing::Values(
        Row{"Unset", nullptr, "^$"}, Row{"Zero", "0", "^$"}, Row{"Empty", "", "^$"},
        Row{"On", "1",
            "^start timeline zero: [0-9]+\\.[0-9]{6} s since 1970\n"
            "start timeline: +[0-9]+\\.[0-9] ms  main entered\n"
            "start timeline: +[0-9]+\\.[0-9] ms  first page request sent\n$"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo

#include "host_bridge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mivo::testing {
namespace {

struct DroppedCountCase {
    const char* name;
    double sent;                          // what the page's script said it gave up
    std::optional<std::int64_t> recorded; // what reaches the shell
};

class HostBridgeDroppedCount : public ::testing::TestWithParam<DroppedCountCase> {};

// The count comes from the page: a page may send anything in its place, and only a whole
// positive number is passed on; the call itself is handled either way.
TEST_P(HostBridgeDroppedCount, OnlyAWholePositiveCountReachesTheShell) {
    HostBridge bridge;
    std::vector<std::int64_t> reported;
    int handled = 0;
    bridge.addHandler("h", [&](const nlohmann::ordered_json&) {
        ++handled;
        return nlohmann::ordered_json{{"ok", true}};
    });
    bridge.setDroppedCallsHandler([&](std::int64_t count) { reported.push_back(count); });

    EXPECT_EQ(bridge.callHandler("h", "[]", GetParam().sent), R"({"ok":true})");
    EXPECT_EQ(handled, 1);
    if (GetParam().recorded) {
        EXPECT_EQ(reported, std::vector<std::int64_t>{*GetParam().recorded});
    } else {
        EXPECT_TRUE(reported.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, HostBridgeDroppedCount,
    ::testing::Values(DroppedCountCase{"None", 0, std::nullopt},
                      DroppedCountCase{"One", 1, 1},
                      DroppedCountCase{"Many", 194745, 194745},
                      DroppedCountCase{"Negative", -5, std::nullopt},
                      DroppedCountCase{"Fraction", 2.5, std::nullopt},
                      DroppedCountCase{"NotANumber", std::nan(""), std::nullopt},
                      DroppedCountCase{"Infinite", std::numeric_limits<double>::infinity(),
                                       std::nullopt},
                      DroppedCountCase{"PastAnyCount", 1e300, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo::testing

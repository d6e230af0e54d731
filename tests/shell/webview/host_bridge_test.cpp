#include "host_bridge.h"

#include <gtest/gtest.h>

#include <QTest>

namespace mivo::testing {
namespace {

// The calls the bridge refuses and those its script gave up in the page reach the shell as one
// count, a moment after the burst, and each call is counted once.
TEST(HostBridgeTest, RefusedAndPageDroppedCallsAreReportedOnceAsOneCount) {
    HostBridge bridge;
    std::vector<std::int64_t> reported;
    int handled = 0;
    bridge.addHandler("h", [&](const nlohmann::ordered_json&) {
        ++handled;
        return nlohmann::ordered_json{{"ok", true}};
    });
    bridge.setDroppedCallsHandler([&](std::int64_t count) { reported.push_back(count); });

    const int calls = static_cast<int>(kPageCallBurst) + 5;
    int nulls = 0;
    for (int i = 0; i < calls; ++i) {
        nulls += bridge.callHandler("h", "[{}]", "doc", i == 0 ? 7 : 0) == "null";
    }
    const QString huge(static_cast<qsizetype>(kPageCallCharLimit), QLatin1Char('x'));
    EXPECT_EQ(bridge.callHandler("h", huge, "other", 0), "null");
    EXPECT_EQ(handled, static_cast<int>(kPageCallBurst));
    EXPECT_EQ(nulls, 5);
    EXPECT_TRUE(reported.empty()) << "reported after the burst, not for every call";

    EXPECT_TRUE(QTest::qWaitFor([&] { return !reported.empty(); }, 5000));
    QTest::qWait(1500);
    EXPECT_EQ(reported, std::vector<std::int64_t>{5 + 7 + 1});
}

} // namespace
} // namespace mivo::testing

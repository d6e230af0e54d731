#include "watch_on_demand.h"
#include "fakes.h"

#include <gtest/gtest.h>

namespace mivo {
namespace {

// Both stand-ins follow one contract; each row drives one of them through it.
struct StandIn {
    std::function<void(std::function<void()>)> listen;
    std::function<void()> makeWatch;
    std::function<void()> fire; // the real watch's event; nothing before it exists
    int made = 0;
};

struct Case {
    const char* name;
    std::function<std::shared_ptr<StandIn>()> make;
};

// The fake exists from the start so that fire can reach it, but the wrapper gets it only through
// the factory, which counts the call. The lambdas share ownership, so wrapper and fake outlive
// this function.
std::shared_ptr<StandIn> networkStandIn() {
    auto standIn = std::make_shared<StandIn>();
    auto fake = std::make_shared<testing::FakeNetworkReachability>();
    auto after = std::make_shared<NetworkReachabilityOnDemand>([standIn, fake] {
        ++standIn->made;
        return fake;
    });
    standIn->listen = [after](std::function<void()> l) { after->onReachableAgain(std::move(l)); };
    standIn->makeWatch = [after] { after->makeWatch(); };
    standIn->fire = [fake] { fake->reachableAgain(); };
    return standIn;
}

std::shared_ptr<StandIn> resumeStandIn() {
    auto standIn = std::make_shared<StandIn>();
    auto fake = std::make_shared<testing::FakeResumeWatch>();
    auto after = std::make_shared<ResumeWatchOnDemand>([standIn, fake] {
        ++standIn->made;
        return fake;
    });
    standIn->listen = [after](std::function<void()> l) { after->onResumed(std::move(l)); };
    standIn->makeWatch = [after] { after->makeWatch(); };
    standIn->fire = [fake] { fake->resumed(); };
    return standIn;
}

class WatchOnDemandTest : public ::testing::TestWithParam<Case> {};

// Listening alone must not create the watch, and asking twice must not create a second: made goes
// from 0 to 1 and stays there.
TEST_P(WatchOnDemandTest, MadeOnlyWhenTold) {
    auto standIn = GetParam().make();
    standIn->listen([] {});
    EXPECT_EQ(standIn->made, 0);
    standIn->makeWatch();
    standIn->makeWatch();
    EXPECT_EQ(standIn->made, 1);
}

TEST_P(WatchOnDemandTest, ListenerGivenBeforeReachesTheWatch) {
    auto standIn = GetParam().make();
    int calls = 0;
    standIn->listen([&calls] { ++calls; });
    standIn->makeWatch();
    standIn->fire();
    EXPECT_EQ(calls, 1);
}

// The new listener takes the old one's place rather than joining it, even though the watch already
// exists: one event gives 0 and 1, not 1 and 1.
TEST_P(WatchOnDemandTest, ListenerReplacedAfterwardsReachesTheWatch) {
    auto standIn = GetParam().make();
    int first = 0;
    int second = 0;
    standIn->listen([&first] { ++first; });
    standIn->makeWatch();
    standIn->listen([&second] { ++second; });
    standIn->fire();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

INSTANTIATE_TEST_SUITE_P(Watches, WatchOnDemandTest,
                         ::testing::Values(Case{"NetworkReachability", networkStandIn},
                                           Case{"ResumeWatch", resumeStandIn}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo

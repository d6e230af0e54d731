// A page that failed comes back by itself: countdown, network back, wake from sleep, and the
// page's process lost. A page on screen is never reloaded by any of them.
#include "fakes.h"
#include "shell_state_access.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace mivo {
namespace {

using testing::FakePlatform;
using testing::FakeWebView;
using namespace std::chrono_literals;

const QUrl kLeads("http://127.0.0.1/crm/leads");

TEST(RetrySchedule, WaitsGrowThenStayAtAMinuteAndRestartFromTheShortest) {
    RetrySchedule schedule;
    std::vector<std::chrono::seconds> waits;
    for (int i = 0; i < 6; ++i) waits.push_back(schedule.takeNextWait());
    EXPECT_EQ(waits, (std::vector<std::chrono::seconds>{5s, 15s, 30s, 60s, 60s, 60s}));
    schedule.restart();
    EXPECT_EQ(schedule.takeNextWait(), 5s);
    EXPECT_EQ(schedule.takeNextWait(), 15s);
}

class PageRecovery : public ::testing::Test {
protected:
    void SetUp() override {
        state = std::make_unique<DesktopCrmShellState>(platform.facilities());
        state->handleWebViewCreated(&view);
    }

    // The page fails to load, as a refused connection reports it.
    void loadFails() {
        state->handleLoadStarted(kLeads);
        state->handlePageError({kLeads, true}, "Connection refused");
        testing::waitFor(state->handleLoadFinished(kLeads));
    }
    void loadSucceeds() {
        state->handleLoadStarted(kLeads);
        testing::waitFor(state->handleLoadFinished(kLeads));
    }
    // Counts the countdown down to its try; the countdown it started from.
    std::optional<int> waitOut() {
        const std::optional<int> from = state->retryCountdown();
        platform.ticker->tick(from.value_or(0));
        return from;
    }
    std::vector<std::string> recordedTypes() const { return testing::recordedTypes(*state); }

    FakePlatform platform;
    FakeWebView view;
    std::unique_ptr<DesktopCrmShellState> state;
};

TEST_F(PageRecovery, PanelCountsDownEachSecondAndTriesTheFailedPageAtZero) {
    QSignalSpy redraws(state.get(), &DesktopCrmShellState::stateChanged);
    loadFails();
    ASSERT_EQ(state->retryCountdown(), 5);
    EXPECT_TRUE(platform.ticker->running());
    redraws.clear();
    platform.ticker->tick(4);
    EXPECT_EQ(state->retryCountdown(), 1);
    EXPECT_EQ(redraws.count(), 4) << "the panel's note is redrawn every second";
    EXPECT_EQ(view.reloads, 0);

    platform.ticker->tick();
    EXPECT_EQ(view.reloads, 1);
    EXPECT_FALSE(state->lastError());
    EXPECT_FALSE(state->retryCountdown());
    EXPECT_EQ(state->statusText(), "Refreshing...");
    EXPECT_FALSE(platform.ticker->running()) << "nothing ticks while no panel shows";
}

TEST_F(PageRecovery, WaitsGrowWhileTheTriesFailAndStartShortAfterAPageLoaded) {
    std::vector<std::optional<int>> waits;
    for (int i = 0; i < 5; ++i) {
        loadFails();
        waits.push_back(waitOut());
    }
    EXPECT_EQ(waits, (std::vector<std::optional<int>>{5, 15, 30, 60, 60}));
    EXPECT_EQ(view.reloads, 5);

    loadSucceeds();
    loadFails();
    EXPECT_EQ(state->retryCountdown(), 5) << "a page that loaded ends the long waits";
}

TEST_F(PageRecovery, HttpErrorStatusCountsDownAsWell) {
    state->handleLoadStarted(kLeads);
    state->handleHttpError({kLeads, true}, 502);
    testing::waitFor(state->handleLoadFinished(kLeads));
    EXPECT_EQ(state->retryCountdown(), 5);
    waitOut();
    EXPECT_EQ(view.reloads, 1);
}

TEST_F(PageRecovery, TryAgainTriesAtOnceAndTheNextFailureWaitsTheShortestAgain) {
    loadFails();
    waitOut();
    loadFails();
    ASSERT_EQ(state->retryCountdown(), 15);
    platform.ticker->tick(3);
    testing::waitFor(state->reload());
    EXPECT_EQ(view.reloads, 2);
    EXPECT_FALSE(state->retryCountdown());
    EXPECT_FALSE(platform.ticker->running()) << "the old countdown would try once more";
    loadFails();
    EXPECT_EQ(state->retryCountdown(), 5);
}

TEST_F(PageRecovery, OtherLoadsEndTheCountdown) {
    loadFails();
    testing::waitFor(state->openHome());
    EXPECT_FALSE(state->retryCountdown());
    EXPECT_FALSE(platform.ticker->running());

    loadFails();
    state->handleLoadStarted(kLeads);  // a link clicked in the engine's own error page
    EXPECT_FALSE(state->retryCountdown());
    platform.ticker->tick(100);
    EXPECT_EQ(view.reloads, 0);
}

TEST_F(PageRecovery, ASecondErrorOfTheSameLoadKeepsTheRunningCountdown) {
    loadFails();
    platform.ticker->tick(2);
    state->handlePageError({kLeads, true}, "Connection reset");
    EXPECT_EQ(state->retryCountdown(), 3);
    EXPECT_EQ(state->lastError(), QString("Connection reset"));
}

struct OccasionCase {
    const char* name;
    void (*happen)(FakePlatform&);
};

class RecoveryOccasion : public PageRecovery,
                         public ::testing::WithParamInterface<OccasionCase> {};

TEST_P(RecoveryOccasion, TriesAFailedPageAtOnceWithTheShortWaitsAfter) {
    loadFails();
    waitOut();
    loadFails();
    ASSERT_EQ(state->retryCountdown(), 15);
    GetParam().happen(platform);
    EXPECT_EQ(view.reloads, 2);
    EXPECT_FALSE(state->lastError());
    loadFails();
    EXPECT_EQ(state->retryCountdown(), 5);
}

TEST_P(RecoveryOccasion, LeavesAPageOnScreenOrLoadingAlone) {
    loadSucceeds();
    GetParam().happen(platform);
    state->handleLoadStarted(kLeads);
    GetParam().happen(platform);
    EXPECT_EQ(view.reloads, 0) << "a page on screen may hold unsaved input";
    EXPECT_EQ(state->statusText(), "Loading...");
}

TEST_P(RecoveryOccasion, NothingAfterTheControllerIsGone) {
    loadFails();
    state.reset();
    GetParam().happen(platform);
    platform.ticker->tick(10);
    EXPECT_EQ(view.reloads, 0);
    EXPECT_FALSE(platform.ticker->running());
}

INSTANTIATE_TEST_SUITE_P(
    Occasions, RecoveryOccasion,
    ::testing::Values(
        OccasionCase{"NetworkReachableAgain",
                     [](FakePlatform& platform) { platform.network->reachableAgain(); }},
        OccasionCase{"WokeFromSleep", [](FakePlatform& platform) { platform.resume->resumed(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageRecovery, FirstLossOfThePageProcessReloadsOnTheNextTurnAndIsRecorded) {
    loadSucceeds();
    state->handleRenderProcessGone(kLeads, "The page stopped working: its renderer process was "
                                           "killed (code 9).");
    EXPECT_EQ(view.reloads, 0) << "reloaded from inside the engine's own handling of the loss";
    EXPECT_EQ(state->statusText(), "Refreshing...");
    const auto& record = testing::activityLog(*state).front();
    EXPECT_EQ(record.type(), "page_error");
    EXPECT_EQ(record.json().at("url"), "http://127.0.0.1/crm/leads");
    EXPECT_EQ(record.json().at("error"),
              "The page stopped working: its renderer process was killed (code 9).");
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.reloads == 1; }));
    EXPECT_FALSE(state->lastError()) << "the page comes back without the panel";
}

TEST_F(PageRecovery, LossBeforeTheReloadFinishedShowsThePanelWithItsReason) {
    loadSucceeds();
    state->handleRenderProcessGone(kLeads, "The page stopped working: its renderer process "
                                           "crashed (code 11).");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.reloads == 1; }));
    state->handleLoadStarted(kLeads);
    state->handleRenderProcessGone(kLeads, "The page stopped working: its renderer process "
                                           "ended abnormally (code 1002).");
    QTest::qWait(20);
    EXPECT_EQ(view.reloads, 1) << "no endless reloads of a page that cannot live";
    EXPECT_EQ(state->lastError(),
              QString("The page stopped working: its renderer process ended abnormally "
                      "(code 1002). If this keeps happening, close Mivo CRM and open it again."));
    EXPECT_EQ(state->statusText(), "Page error");
    EXPECT_EQ(state->retryCountdown(), 5);
    EXPECT_EQ(recordedTypes(),
              (std::vector<std::string>{"page_error", "navigation_start", "page_error",
                                        "navigation_done", "navigation_start"}));
    EXPECT_EQ(testing::activityLog(*state).front().json().at("error"),
              "The page stopped working: its renderer process ended abnormally (code 1002).");

    waitOut();
    EXPECT_EQ(view.reloads, 2) << "the countdown goes on as for any failed page";
    loadSucceeds();
    state->handleRenderProcessGone(kLeads, "The page stopped working: its renderer process "
                                           "was killed (code 9).");
    EXPECT_FALSE(state->lastError()) << "a page that loaded again earns one more reload";
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.reloads == 3; }));
}

TEST_F(PageRecovery, ALoadFailingBeforeTheReloadLeavesThePanelUp) {
    loadSucceeds();
    state->handleRenderProcessGone(kLeads, "The page stopped working: its renderer process "
                                           "crashed (code 11).");
    state->handlePageError({kLeads, true}, "net::ERR_ABORTED");
    QTest::qWait(20);
    EXPECT_EQ(view.reloads, 0) << "the reload would hide the newer failure";
    EXPECT_EQ(state->lastError(), QString("net::ERR_ABORTED"));
}

TEST_F(PageRecovery, LossWhileTheScreenGoesIsIgnored) {
    loadSucceeds();
    state->detachScreen();
    state->handleRenderProcessGone(kLeads, "The page stopped working: its renderer process "
                                           "ended (code 0).");
    EXPECT_EQ(view.reloads, 0);
    EXPECT_EQ(recordedTypes().front(), "navigation_done");
}

} // namespace
} // namespace mivo

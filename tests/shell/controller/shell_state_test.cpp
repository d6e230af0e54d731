#include "crm_settings.h"
#include "fakes.h"
#include "page_scripts.h"
#include "shell_state_access.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace mivo {
namespace {

using testing::FakePlatform;
using testing::FakeWebView;
using Json = nlohmann::ordered_json;

const AppVersionInfo kShipped{"Mivo CRM Desktop", "MivoCRM", "1.0.32", "33", ""};

class ShellState : public ::testing::Test {
protected:
    void SetUp() override {
        platform.version->answer = kShipped;
        state = std::make_unique<DesktopCrmShellState>(platform.facilities());
    }

    void createWebView() { state->handleWebViewCreated(&view); }
    void waitForVersion() {
        testing::waitFor([this]() -> QCoro::Task<> {
            while (!state->packageInfo()) co_await testing::nextTurn();
        }());
    }
    std::vector<std::string> recordedTypes() const { return testing::recordedTypes(*state); }

    FakePlatform platform;
    FakeWebView view;
    std::unique_ptr<DesktopCrmShellState> state;
};

TEST_F(ShellState, StartsBeforeAnyWebViewEvent) {
    EXPECT_EQ(state->statusText(), "Starting...");
    EXPECT_EQ(state->currentUrl(), loginUrl().toString());
    EXPECT_EQ(state->progress(), 0);
    EXPECT_FALSE(state->lastError());
    EXPECT_EQ(state->versionLabel(), "Desktop") << "the version arrives after the first drawing";
    EXPECT_TRUE(testing::activityLog(*state).empty());
    EXPECT_FALSE(testing::installSyncRunning(*state));
    waitForVersion();
    EXPECT_EQ(state->versionLabel(), "v1.0.32+33");
    EXPECT_EQ(state->statusText(), "Starting...") << "the version leaves the status alone";
}

struct VersionCase {
    const char* name;
    std::optional<AppVersionInfo> answer;
    std::string label;
};

class ShellStateVersion : public ShellState, public ::testing::WithParamInterface<VersionCase> {
    void SetUp() override {}
};

TEST_P(ShellStateVersion, LabelFromProviderOrFallback) {
    platform.version->answer = GetParam().answer;
    state = std::make_unique<DesktopCrmShellState>(platform.facilities());
    waitForVersion();
    EXPECT_EQ(state->versionLabel().toStdString(), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ShellStateVersion,
    ::testing::Values(VersionCase{"Provider", kShipped, "v1.0.32+33"},
                      VersionCase{"ProviderFails", std::nullopt, "v1.0.31+32"},
                      VersionCase{"NoBuildNumber",
                                  AppVersionInfo{"Mivo CRM Desktop", "MivoCRM", "2.4.0", "", ""},
                                  "v2.4.0+"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellState, FallbackRecordIsTheDocumentedOne) {
    EXPECT_EQ(fallbackVersionInfo(),
              (AppVersionInfo{"Mivo CRM", "mivo.crm.desktop", "1.0.31", "32", ""}));
}

TEST_F(ShellState, DetachedScreenIgnoresLateVersionAndProgress) {
    state->detachScreen();
    state->handleProgress(40);
    testing::waitFor(testing::nextTurn());
    testing::waitFor(testing::nextTurn());
    EXPECT_FALSE(state->packageInfo());
    EXPECT_EQ(state->progress(), 0);
}

TEST_F(ShellState, ProgressShowsPercentBelow100AndLeavesTextAt100) {
    QSignalSpy redraws(state.get(), &DesktopCrmShellState::stateChanged);
    state->handleLoadStarted(QUrl("http://127.0.0.1/crm/home"));
    for (int percent : {10, 55, 99}) {
        state->handleProgress(percent);
        EXPECT_EQ(state->statusText(), QString("Loading %1%").arg(percent));
        EXPECT_EQ(state->progress(), percent);
    }
    state->handleProgress(100);
    EXPECT_EQ(state->progress(), 100);
    EXPECT_EQ(state->statusText(), "Loading 99%");
    EXPECT_EQ(redraws.count(), 5);
}

TEST_F(ShellState, LoadStartClearsErrorAndRecordsTheUrl) {
    state->handlePageError({QUrl("http://127.0.0.1/crm"), true}, "net::ERR_FAILED");
    state->handleLoadStarted(QUrl("http://127.0.0.1/crm/leads"));
    EXPECT_FALSE(state->lastError());
    EXPECT_EQ(state->statusText(), "Loading...");
    EXPECT_EQ(state->currentUrl(), "http://127.0.0.1/crm/leads");
    EXPECT_EQ(testing::activityLog(*state).front().json()["url"], "http://127.0.0.1/crm/leads");
}

TEST_F(ShellState, LoadStartWithoutUrlKeepsAndRecordsThePreviousOne) {
    state->handleLoadStarted(QUrl("http://127.0.0.1/crm/home"));
    state->handleLoadStarted(std::nullopt);
    EXPECT_EQ(state->currentUrl(), "http://127.0.0.1/crm/home");
    EXPECT_EQ(testing::activityLog(*state).front().type(), "navigation_start");
    EXPECT_EQ(testing::activityLog(*state).front().json()["url"], "http://127.0.0.1/crm/home");
}

TEST_F(ShellState, FinishedLoadRunsTheSequenceAndEndsReady) {
    createWebView();
    waitForVersion();
    state->handleLoadStarted(QUrl("http://127.0.0.1/crm/home"));
    testing::waitFor(state->handleLoadFinished(QUrl("http://127.0.0.1/crm/home#top")));
    EXPECT_EQ(state->progress(), 100);
    EXPECT_EQ(state->currentUrl(), "http://127.0.0.1/crm/home#top");
    EXPECT_EQ(state->statusText(), "Ready");
    EXPECT_EQ(recordedTypes(), (std::vector<std::string>{"navigation_done", "navigation_start"}));
    // One round trip: the tracker is installed first and the probe, running last, gives the
    // evaluation's answer.
    ASSERT_EQ(view.evaluatedScripts.size(), 1u);
    EXPECT_TRUE(view.evaluatedScripts[0].startsWith(trackerScript()));
    EXPECT_TRUE(view.evaluatedScripts[0].endsWith(QString::fromUtf8(kTokenScript)));
}

TEST_F(ShellState, RefusedScriptEndsTheSequenceWithoutReady) {
    createWebView();
    view.evaluate = [](const QString&) -> Json { throw WebViewError("evaluation refused"); };
    state->handleLoadStarted(QUrl("http://127.0.0.1/crm/home"));
    state->handleProgress(70);
    EXPECT_THROW(testing::waitFor(state->handleLoadFinished(std::nullopt)), WebViewError);
    EXPECT_EQ(view.evaluatedScripts.size(), 1u) << "nothing runs after a refused evaluation";
    EXPECT_EQ(state->statusText(), "Loading 70%");
}

TEST_F(ShellState, MainFrameHttpErrorShowsPanelRecordsNothingAndReadyFollows) {
    createWebView();
    state->handleLoadStarted(QUrl("http://127.0.0.1/missing"));
    const auto recorded = testing::activityLog(*state).size();
    state->handleHttpError({QUrl("http://127.0.0.1/missing"), true}, 404);
    EXPECT_EQ(state->lastError(), QString("Request failed with status 404."));
    EXPECT_EQ(state->statusText(), "HTTP 404");
    EXPECT_EQ(testing::activityLog(*state).size(), recorded);
    testing::waitFor(state->handleLoadFinished(QUrl("http://127.0.0.1/missing")));
    EXPECT_EQ(state->statusText(), "Ready");
    EXPECT_EQ(state->lastError(), QString("Request failed with status 404."))
        << "a finished load does not clear the error panel";
}

TEST_F(ShellState, MainFrameLoadErrorRecordsUrlAndDescription) {
    state->handlePageError({QUrl("http://127.0.0.1:9/"), true}, "Connection refused");
    EXPECT_EQ(state->statusText(), "Page error");
    EXPECT_EQ(state->lastError(), QString("Connection refused"));
    EXPECT_EQ(testing::activityLog(*state).front().json(),
              (Json{{"type", "page_error"}, {"at", "2025-03-04T09:05:07.000"},
                    {"url", "http://127.0.0.1:9/"}, {"error", "Connection refused"}}));
}

TEST_F(ShellState, SubResourceFailuresChangeNothing) {
    state->handleLoadStarted(QUrl("http://127.0.0.1/crm/home"));
    state->handleProgress(40);
    state->handlePageError({QUrl("http://127.0.0.1/logo.png"), false}, "net::ERR_FAILED");
    state->handleHttpError({QUrl("http://127.0.0.1/api/x"), false}, 500);
    state->handlePageError({std::nullopt, false}, "no url");
    EXPECT_EQ(state->statusText(), "Loading 40%");
    EXPECT_FALSE(state->lastError());
    EXPECT_EQ(recordedTypes(), std::vector<std::string>{"navigation_start"});
}

struct ActionCase {
    const char* name;
    QCoro::Task<> (DesktopCrmShellState::*action)();
    const char* status;
};

class ShellStateAction : public ShellState, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(ShellStateAction, BeforeTheWebViewOnlyStatusAndErrorChange) {
    state->handleHttpError({QUrl("http://127.0.0.1/"), true}, 502);
    testing::waitFor((state.get()->*GetParam().action)());
    EXPECT_EQ(state->statusText(), GetParam().status);
    EXPECT_FALSE(state->lastError());
    EXPECT_EQ(state->progress(), 0);
    EXPECT_EQ(state->currentUrl(), loginUrl().toString());
    EXPECT_TRUE(testing::activityLog(*state).empty());
}

TEST_P(ShellStateAction, WithTheWebViewAsksItToLoad) {
    createWebView();
    state->handleLoadStarted(QUrl("http://127.0.0.1/crm/leads"));
    testing::waitFor((state.get()->*GetParam().action)());
    EXPECT_EQ(state->statusText(), GetParam().status);
    EXPECT_EQ(state->currentUrl(), "http://127.0.0.1/crm/leads") << "load events move the URL";
    if (std::string(GetParam().status) == "Refreshing...") {
        EXPECT_EQ(view.reloads, 1);
        EXPECT_TRUE(view.loadedUrls.empty());
    } else {
        EXPECT_EQ(view.reloads, 0);
        EXPECT_EQ(view.loadedUrls, std::vector<QUrl>{loginUrl()});
    }
}

// Regression: staying on a page that asked before being replaced left the action's text in
// the header for good.
TEST_P(ShellStateAction, StayingOnThePageThatAskedBringsItsHeaderBack) {
    createWebView();
    state->handleLoadStarted(QUrl("http://127.0.0.1/crm/leads"));
    testing::waitFor(state->handleLoadFinished(std::nullopt));
    ASSERT_EQ(state->statusText(), "Ready");
    const auto recordsBefore = recordedTypes();

    testing::waitFor((state.get()->*GetParam().action)());
    ASSERT_EQ(state->statusText(), GetParam().status);
    state->handleStayedOnPage();
    EXPECT_EQ(state->statusText(), "Ready");
    EXPECT_EQ(state->currentUrl(), "http://127.0.0.1/crm/leads");
    EXPECT_EQ(state->progress(), 100);
    EXPECT_EQ(recordedTypes(), recordsBefore) << "staying records nothing";

    // Going ahead after all: the load that follows starts from the same page.
    testing::waitFor((state.get()->*GetParam().action)());
    state->handleLoadStarted(QUrl("http://127.0.0.1/files/export.csv"));
    state->handleLoadStopped(QUrl("http://127.0.0.1/files/export.csv"));
    EXPECT_EQ(state->statusText(), "Ready") << "not the action's text";
    EXPECT_EQ(state->currentUrl(), "http://127.0.0.1/crm/leads");
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ShellStateAction,
    ::testing::Values(ActionCase{"Refresh", &DesktopCrmShellState::reload, "Refreshing..."},
                      ActionCase{"OpenCrm", &DesktopCrmShellState::openHome, "Opening CRM..."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellState, EarlierSequenceStillEndsReadyOverANewerLoad) {
    createWebView();
    // The first load's token probe is still waiting when the second load starts.
    state->handleLoadStarted(QUrl("http://127.0.0.1/crm/home"));
    auto first = state->handleLoadFinished(std::nullopt);
    state->handleLoadStarted(QUrl("http://127.0.0.1/crm/leads"));
    EXPECT_EQ(state->statusText(), "Loading...");
    testing::waitFor(std::move(first));
    EXPECT_EQ(state->statusText(), "Ready");
}

} // namespace
} // namespace mivo

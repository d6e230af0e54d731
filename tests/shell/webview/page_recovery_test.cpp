// A page that failed comes back by itself in a real web view: the stand-in server stopped and
// started again, the network's return and the machine's wake announced by NetworkManager and
// logind stand-ins on a system bus of the test's own, and the engine's own processes killed.
#include "engine_processes.h"
#include "logind_resume_watch.h"
#include "timer_ticker.h"
#include "qt_network_reachability.h"
#include "shell_state_access.h"
#include "system_bus.h"
#include "web_view_fixture.h"

#include <csignal>

namespace mivo::testing {
namespace {

constexpr int kNmDisconnected = 20;
constexpr int kNmConnectedGlobal = 70;

// One bus for the whole process: Qt keeps the first system bus it connected to.
PrivateSystemBus& systemBus() {
    static PrivateSystemBus bus;
    return bus;
}

class PageRecovery : public WebViewTest {
protected:
    static void SetUpTestSuite() {
        if (systemBus().running()) {
            logind = std::make_unique<SystemServiceStandIn>(QStringList{"logind"});
            networkManager = std::make_unique<SystemServiceStandIn>(
                QStringList{"networkmanager", QString::number(kNmConnectedGlobal)});
        }
        WebViewTest::SetUpTestSuite();
    }
    static void TearDownTestSuite() {
        WebViewTest::TearDownTestSuite();
        logind.reset();
        networkManager.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(logind && logind->ready() && networkManager && networkManager->ready())
            << "no system bus with its stand-ins";
        // The previous case may have left the server stopped.
        ASSERT_TRUE(server && server->restart());
        ASSERT_TRUE(networkManager->send(QStringLiteral("state %1").arg(kNmConnectedGlobal)));
        reachability = std::make_shared<QtNetworkReachability>();
        ASSERT_TRUE(reachability->reporting());
        resumeWatch = std::make_shared<LogindResumeWatch>(QDBusConnection::systemBus());
        ASSERT_TRUE(resumeWatch->listening());
        WebViewTest::SetUp();
    }

    Facilities facilities() override {
        Facilities real = platform.facilities();
        real.networkReachability = reachability;
        real.resumeWatch = resumeWatch;
        if (realTicker) real.ticker = realTicker;
        return real;
    }

    // The CRM goes out of reach and the page on screen fails to load again.
    void pageFailsWithTheServerGone() {
        server->stop();
        state->reload();
        // The failed load ends with "Ready" under the panel.
        ASSERT_TRUE(waitUntil([&] { return state->lastError() && state->statusText() == "Ready"; }))
            << state->statusText().toStdString();
        EXPECT_EQ(state->retryCountdown(), 5);
    }

    // The login page on screen again, without the panel.
    bool loginPageShownAgain(int timeoutMs = 15000) {
        return waitUntil(
            [&] {
                return !state->lastError() && state->statusText() == "Ready" &&
                       QUrl(state->currentUrl()).path() == "/login";
            },
            timeoutMs);
    }

    std::size_t navigationStarts() const { return recordsOfType("navigation_start").size(); }

    static inline std::unique_ptr<SystemServiceStandIn> logind;
    static inline std::unique_ptr<SystemServiceStandIn> networkManager;
    std::shared_ptr<QtNetworkReachability> reachability;
    std::shared_ptr<LogindResumeWatch> resumeWatch;
    std::shared_ptr<Ticker> realTicker;
};

TEST_F(PageRecovery, NetworkBackLoadsTheFailedPageAtOnce) {
    ASSERT_TRUE(networkManager->send(QStringLiteral("state %1").arg(kNmDisconnected)));
    pageFailsWithTheServerGone();
    ASSERT_TRUE(server->restart());
    QTest::qWait(300);
    EXPECT_TRUE(state->lastError()) << "tried before anything said the CRM is back";

    ASSERT_TRUE(networkManager->send(QStringLiteral("state %1").arg(kNmConnectedGlobal)));
    EXPECT_TRUE(loginPageShownAgain()) << state->statusText().toStdString();
    EXPECT_FALSE(platform.ticker->running());
}

TEST_F(PageRecovery, WakeFromSleepLoadsTheFailedPageAtOnce) {
    pageFailsWithTheServerGone();
    ASSERT_TRUE(server->restart());
    ASSERT_TRUE(logind->send("sleep true"));
    QTest::qWait(300);
    EXPECT_TRUE(state->lastError()) << "going to sleep is no reason to try";

    ASSERT_TRUE(logind->send("sleep false"));
    EXPECT_TRUE(loginPageShownAgain()) << state->statusText().toStdString();
}

TEST_F(PageRecovery, APageOnScreenIsNeverReloaded) {
    evaluate(QStringLiteral("document.querySelector('#user').value = 'asha';"
                            " window.__typed = true; 0"));
    const std::size_t starts = navigationStarts();
    ASSERT_TRUE(networkManager->send(QStringLiteral("state %1").arg(kNmDisconnected)));
    ASSERT_TRUE(networkManager->send(QStringLiteral("state %1").arg(kNmConnectedGlobal)));
    ASSERT_TRUE(logind->send("sleep true"));
    ASSERT_TRUE(logind->send("sleep false"));
    platform.ticker->tick(120);
    QTest::qWait(500);
    EXPECT_EQ(navigationStarts(), starts);
    EXPECT_EQ(evaluate(QStringLiteral("window.__typed === true")), true) << "the page was reloaded";
    EXPECT_EQ(evaluate(QStringLiteral("document.querySelector('#user').value")), "asha");
    EXPECT_EQ(state->statusText(), "Ready");
}

// The countdown on the program's own ticker rather than the test's.
class PageRecoveryOnTheClock : public PageRecovery {
protected:
    void SetUp() override {
        realTicker = std::make_shared<TimerTicker>();
        PageRecovery::SetUp();
    }
};

TEST_F(PageRecoveryOnTheClock, CountdownLoadsThePageWhenTheServerIsBack) {
    pageFailsWithTheServerGone();
    ASSERT_TRUE(waitUntil([&] { return state->retryCountdown() == 4; }, 3000))
        << "the countdown does not move";
    ASSERT_TRUE(server->restart());
    EXPECT_TRUE(loginPageShownAgain(10000)) << state->statusText().toStdString();
}

TEST_F(PageRecovery, KilledRendererIsRecordedAndThePageComesBack) {
    signIn();
    const pid_t renderer = view->page()->renderProcessPid();
    ASSERT_GT(renderer, 0);
    ASSERT_EQ(::kill(renderer, SIGKILL), 0);

    ASSERT_TRUE(waitUntil([&] { return !recordsOfType("page_error").empty(); }));
    const auto record = recordsOfType("page_error").front();
    EXPECT_EQ(record.at("error"),
              "The page stopped working: its renderer process was killed (code 9).");
    EXPECT_EQ(QUrl(QString::fromStdString(record.at("url").get<std::string>())).path(),
              "/crm/home");
    EXPECT_TRUE(waitForReadyAt("/crm/home")) << state->statusText().toStdString();
    EXPECT_FALSE(state->lastError());
    EXPECT_EQ(recordsOfType("page_error").size(), 1u)
        << "one for the loss, none for the reload that worked: "
        << ::testing::PrintToString(recordedTypes());
    EXPECT_NE(view->page()->renderProcessPid(), renderer);
    EXPECT_EQ(evaluate(QStringLiteral("document.readyState")), "complete");
}

// Last in the program: without its zygotes the engine starts no renderer for the rest of the
// process.
using PageRecoveryWithoutEngineHelpers = PageRecovery;

TEST_F(PageRecoveryWithoutEngineHelpers, RendererLostShowsThePanelWithWhy) {
    const pid_t renderer = view->page()->renderProcessPid();
    ASSERT_GT(renderer, 0);
    const auto zygotes = engineHelpers("zygote");
    ASSERT_FALSE(zygotes.empty()) << "the engine started no zygote";
    // As an out-of-memory killer may do: the helpers first, then the page's renderer.
    for (const pid_t zygote : zygotes) ASSERT_EQ(::kill(zygote, SIGKILL), 0);
    QTest::qWait(300);
    ASSERT_EQ(::kill(renderer, SIGKILL), 0);

    ASSERT_TRUE(waitUntil([&] { return state->lastError().has_value(); }))
        << "no error panel; status " << state->statusText().toStdString() << ", records "
        << ::testing::PrintToString(recordedTypes());
    EXPECT_TRUE(state->lastError()->contains("renderer process"))
        << "the panel gives no reason: " << state->lastError()->toStdString();
    EXPECT_EQ(state->statusText(), "Page error");
    const auto errors = recordsOfType("page_error");
    ASSERT_EQ(errors.size(), 2u) << "the loss and the failed reload, once each: "
                                 << ::testing::PrintToString(recordedTypes());
    for (const auto& error : errors) {
        EXPECT_NE(error.at("error").get<std::string>().find("renderer process"), std::string::npos)
            << error.dump();
    }
    // The try on the countdown starts no renderer; the engine may say so or load nothing
    // without a word. Either way the panel comes back with a reason, rather than a blank page
    // that says "Loading 10%".
    const std::size_t recorded = recordsOfType("page_error").size();
    platform.ticker->tick(5);
    ASSERT_FALSE(state->lastError());
    ASSERT_TRUE(waitUntil([&] { return state->lastError().has_value(); }))
        << state->statusText().toStdString() << " " << ::testing::PrintToString(recordedTypes());
    EXPECT_TRUE(state->lastError()->contains("renderer process"))
        << state->lastError()->toStdString();
    ASSERT_EQ(recordsOfType("page_error").size(), recorded + 1)
        << "one for the try: " << ::testing::PrintToString(recordedTypes());
    // Nor a second one later, once the program's own watch over the renderer's start is over.
    constexpr int kPastRendererStartWatchMs = 4000;
    EXPECT_FALSE(waitUntil([&] { return recordsOfType("page_error").size() > recorded + 1; },
                           kPastRendererStartWatchMs))
        << ::testing::PrintToString(recordedTypes());
    EXPECT_NE(recordsOfType("page_error").back().at("error").get<std::string>().find(
                  "renderer process"),
              std::string::npos);
}

} // namespace
} // namespace mivo::testing

/*
 * Checks the registration of the installation that a finished page load sends to the server: its
 * exact body, the record its outcome leaves, and when it is not sent at all. The tests set the
 * token and the server's behaviour, run a load through the fixture, then compare the requests that
 * reached the loopback server with the controller's activity log. A registration needs both a
 * token and the version record, and one at a time is under way. Whatever its outcome, the status
 * text must end as "Ready".
 */
#include "backend_fixture.h"
#include "shell_state_access.h"

namespace mivo {
namespace {

using testing::BackendFixture;
using namespace std::chrono_literals;

using InstallSync = BackendFixture;

struct BodyCase {
    const char* name;
    std::optional<AppVersionInfo> version; // nothing: the provider fails
    std::string host;
    std::string body;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in its
// output instead of the bytes of the struct.
void PrintTo(const BodyCase& row, std::ostream* out) {
    *out << row.name;
}

class InstallSyncBody : public BackendFixture, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(InstallSyncBody, IsSentExactly) {
    platform.version->answer = GetParam().version;
    platform.platformInfo->host = GetParam().host;
    // The fixture's own set-up already built a controller with the shipped version; a new one is
    // needed for the row's version and host to count.
    makeController(platform.facilities());
    waitForVersion();
    token = "tok-1";
    finishLoad();

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/api/mobile/app-installation");
    // Compared as text, so the order of the keys and the unescaped non-ASCII letters count as
    // well.
    EXPECT_EQ(requests[0].body, GetParam().body);
    ASSERT_EQ(rewriting->calls.size(), 1u);
    // The client notes the URL it was asked for, the CRM's own address, although the request
    // itself went to the loopback server.
    EXPECT_EQ(rewriting->calls[0].url, crmEndpoint(QStringLiteral("/api/mobile/app-installation")));
    EXPECT_EQ(rewriting->calls[0].timeout, 12s);
}

// The build number gives version_code only when the whole text is an integer: "33" gives 33, while
// "" and "33b" both give 1. The label keeps the text as it came, hence "2.4.0+" and "1.0.32+33b".
// A provider without an answer leads to the built-in 1.0.31 and 32.
INSTANTIATE_TEST_SUITE_P(
    Versions, InstallSyncBody,
    ::testing::Values(
        BodyCase{"ShippedNonAsciiHost", testing::kShipped, "Büro-PC रवि",
                 R"j({"platform":"windows","version_code":33,"version_name":"1.0.32",)j"
                 R"j("app_build_label":"Mivo CRM Windows 1.0.32+33",)j"
                 R"j("device_label":"Büro-PC रवि (Windows 10 Pro 22H2)"})j"},
        BodyCase{"FallbackRecord", std::nullopt, "sales-pc",
                 R"j({"platform":"windows","version_code":32,"version_name":"1.0.31",)j"
                 R"j("app_build_label":"Mivo CRM Windows 1.0.31+32",)j"
                 R"j("device_label":"sales-pc (Windows 10 Pro 22H2)"})j"},
        BodyCase{"EmptyBuildNumber", AppVersionInfo{"Mivo CRM Desktop", "MivoCRM", "2.4.0", "", ""},
                 "sales-pc",
                 R"j({"platform":"windows","version_code":1,"version_name":"2.4.0",)j"
                 R"j("app_build_label":"Mivo CRM Windows 2.4.0+",)j"
                 R"j("device_label":"sales-pc (Windows 10 Pro 22H2)"})j"},
        BodyCase{"BuildNumberNotAnInteger",
                 AppVersionInfo{"Mivo CRM Desktop", "MivoCRM", "1.0.32", "33b", ""}, "sales-pc",
                 R"j({"platform":"windows","version_code":1,"version_name":"1.0.32",)j"
                 R"j("app_build_label":"Mivo CRM Windows 1.0.32+33b",)j"
                 R"j("device_label":"sales-pc (Windows 10 Pro 22H2)"})j"}),
    [](const auto& info) { return std::string(info.param.name); });

struct AnswerCase {
    int status;
    std::string record;
};

void PrintTo(const AnswerCase& row, std::ostream* out) {
    *out << row.status;
}

class InstallSyncAnswer : public InstallSync, public ::testing::WithParamInterface<AnswerCase> {};

// The prefix matches the failure record's type too, so comparing with a single entry also shows
// that an HTTP error is not recorded as a failed request.
TEST_P(InstallSyncAnswer, IsRecordedWithItsStatusAndOkFlag) {
    server.answerWith(GetParam().status);
    token = "tok-1";
    finishLoad();
    EXPECT_EQ(recordsOfType("desktop_install"), std::vector<std::string>{GetParam().record});
    EXPECT_FALSE(testing::installSyncRunning(*state));
    EXPECT_EQ(state->statusText(), "Ready");
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, InstallSyncAnswer,
    ::testing::Values(
        AnswerCase{201, R"j({"type":"desktop_install_sync","status_code":201,"ok":true})j"},
        AnswerCase{401, R"j({"type":"desktop_install_sync","status_code":401,"ok":false})j"},
        AnswerCase{500, R"j({"type":"desktop_install_sync","status_code":500,"ok":false})j"}),
    [](const auto& info) { return "Status" + std::to_string(info.param.status); });

TEST_F(InstallSync, ServerThatNeverAnswersIsAbandonedAfterTheTimeOut) {
    // Caps the wait at 300 ms, so the test need not sit through the registration's 12 seconds; the
    // recorded error names the capped time.
    shortenTimeOuts();
    server.holdAnswers();
    token = "tok-1";
    finishLoad();
    EXPECT_EQ(
        recordsOfType("desktop_install"),
        std::vector<std::string>{
            R"j({"type":"desktop_install_sync_failed","error":"Request timed out after 300 ms"})j"});
    EXPECT_FALSE(testing::installSyncRunning(*state));
    EXPECT_EQ(state->statusText(), "Ready") << "Ready follows the time-out";
    EXPECT_EQ(network->exchangesInFlight(), 1) << "the request goes on in the background";

    // Taken after the time-out was recorded, so any trace of the late answer would show as a
    // difference.
    const auto before = records();
    server.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return network->exchangesInFlight() == 0; }, 5000));
    EXPECT_EQ(records(), before) << "the late answer is not observed";
}

TEST_F(InstallSync, RefusedConnectionIsRecorded) {
    testing::RefusingPort refusing;
    // The port must stay refused until the load has ended, so the object lives for the whole test.
    rewriting->setOrigin(refusing.url(QStringLiteral("/")));
    token = "tok-1";
    finishLoad();
    EXPECT_EQ(recordsOfType("desktop_install"),
              std::vector<std::string>{
                  R"j({"type":"desktop_install_sync_failed","error":"Connection refused"})j"});
    EXPECT_FALSE(testing::installSyncRunning(*state));
}

TEST_F(InstallSync, LoadsWhileARegistrationWaitsSendNoSecondOne) {
    server.holdAnswers();
    token = "tok-1";
    // Kept and not waited for: its answer is held, so waiting here would block until the time-out.
    auto first = state->handleLoadFinished(crmEndpoint(QStringLiteral("/crm/home")));
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_TRUE(testing::installSyncRunning(*state));

    for (int load = 0; load < 2; ++load) {
        // Returns although the server still holds its answers, which it could not do promptly if
        // this load had sent a registration of its own.
        finishLoad();
        EXPECT_EQ(state->statusText(), "Ready") << "a load that sends nothing ends at once";
    }
    server.release();
    testing::waitFor(std::move(first));

    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(recordsOfType("desktop_install").size(), 1u);
    EXPECT_FALSE(testing::installSyncRunning(*state));
}

TEST_F(InstallSync, EveryLaterLoadRegistersAgain) {
    token = "tok-1";
    for (int load = 0; load < 5; ++load)
        finishLoad();
    EXPECT_EQ(server.requestCount(), 5u);
    // The closing quote pins the whole type: without it, records of failed registrations would
    // count as well.
    EXPECT_EQ(recordsOfType("desktop_install_sync\"").size(), 5u);
}

// The fixture's token is empty until a test sets it, so this load finds none on the page.
TEST_F(InstallSync, NothingIsSentBeforeTheTokenAppears) {
    finishLoad();
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(recordsOfType("desktop_install").empty());
    EXPECT_EQ(state->statusText(), "Ready");
}

TEST_F(InstallSync, NothingIsSentBeforeTheVersionRecordArrives) {
    // Set before the controller is made, or the provider could answer it at once. The fixture's
    // tear-down lets the held answer go.
    platform.version->holdAnswer = true; // the version record does not arrive during the test
    makeController(platform.facilities());
    token = "tok-1";
    finishLoad();
    // Shows that the token did arrive, so the missing version record is what held the registration
    // back.
    EXPECT_TRUE(testing::hasApiToken(*state));
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(recordsOfType("desktop_install").empty());
    EXPECT_EQ(state->statusText(), "Ready");
}

// Fault guarded against: the registration touching a controller that is gone.
TEST_F(InstallSync, ControllerDestroyedWhileWaitingIsLeftAlone) {
    server.holdAnswers();
    token = "tok-1";
    auto load = state->handleLoadFinished(crmEndpoint(QStringLiteral("/crm/home")));
    ASSERT_TRUE(server.waitForRequests(1));
    // Destroys the controller while its load is suspended on the held answer. The tear-down uses
    // the server, the platform and the network but not the controller, so it copes with the empty
    // pointer.
    state.reset();
    server.release();
    EXPECT_NO_THROW(testing::waitFor(std::move(load)));
}

} // namespace
} // namespace mivo

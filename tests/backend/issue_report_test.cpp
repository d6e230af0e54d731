/*
 * Checks the issue reports a user sends from the shell: the exact body, the record and message
 * each outcome leaves, and the conditions under which nothing goes out. Sending first reads the
 * token from the page, then the page's title, then posts the report; the tests make each of these
 * stages fail in turn and look at what remains. Messages to the user are caught by a signal spy
 * tied to one controller, so a test that builds a new controller must build a new spy too.
 */
#include "backend_fixture.h"
#include "desktop_crm_shell_state.h"

namespace mivo {
namespace {

using testing::BackendFixture;
using namespace std::chrono_literals;

class IssueReport : public BackendFixture {
protected:
    void SetUp() override {
        // Runs first because it creates the controller the spy attaches to.
        BackendFixture::SetUp();
        snacks = std::make_unique<QSignalSpy>(state.get(), &DesktopCrmShellState::snackRequested);
    }

    // Waits for the whole report, so messages and records can be checked right after it returns.
    // The default description is an empty string, which is sent as "", while std::nullopt is sent
    // as null.
    void send(QString issueType = QStringLiteral("lead"),
              QString title = QStringLiteral("Lead page button"),
              std::optional<QString> description = QString(), bool includeLogs = true) {
        testing::waitFor(state->sendReport(std::move(issueType), std::move(title),
                                           std::move(description), includeLogs));
    }

    // The text is the signal's first argument; the messages come oldest first.
    std::vector<QString> shownMessages() const {
        std::vector<QString> messages;
        for (const auto& arguments : *snacks)
            messages.push_back(arguments.at(0).toString());
        return messages;
    }

    std::unique_ptr<QSignalSpy> snacks;
};

struct BodyCase {
    const char* name;
    // Brings the controller into the row's state before the report is sent, such as a page that
    // has started to load or has failed.
    std::function<void(DesktopCrmShellState&)> prepare;
    std::optional<QString> description;
    // What the page answers when asked for its title: nothing becomes null in the body, and an
    // empty string stays "".
    std::optional<std::string> pageTitle;
    std::string body;
};

// Lets GoogleTest print the row's name instead of its bytes.
void PrintTo(const BodyCase& row, std::ostream* out) {
    *out << row.name;
}

class IssueReportBody : public IssueReport, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(IssueReportBody, IsSentExactly) {
    GetParam().prepare(*state);
    pageTitle = GetParam().pageTitle;
    token = "tok-1";
    // Without logs the body still has activity_logs, as an empty list; this also keeps
    // time-stamped records out of the exact comparison.
    send(QStringLiteral("lead"), QStringLiteral("Lead page button"), GetParam().description, false);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/api/desktop/issue-reports");
    EXPECT_EQ(requests[0].body, GetParam().body);
    // One call means that the report alone was posted: no page load has finished here, so no
    // registration was sent.
    ASSERT_EQ(rewriting->calls.size(), 1u);
    EXPECT_EQ(rewriting->calls[0].url, crmEndpoint(QStringLiteral("/api/desktop/issue-reports")));
    EXPECT_EQ(rewriting->calls[0].timeout, 15s);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, IssueReportBody,
    ::testing::Values(
        BodyCase{
            "CleanPage",
            [](DesktopCrmShellState& state) {
                // The start of a load is enough to change the reported URL; the load need not
                // finish.
                state.handleLoadStarted(
                    QUrl(QStringLiteral("http://127.0.0.1:8765/crm/leads?id=7")));
            },
            QString(), "Leads – मिवो",
            R"j({"issue_type":"lead","title":"Lead page button","description":"",)j"
            R"j("current_url":"http://127.0.0.1:8765/crm/leads?id=7","page_title":"Leads – मिवो",)j"
            R"j("app_version_name":"1.0.32","app_version_code":33,"device_name":"sales-pc",)j"
            R"j("os_version":"Windows 10 Pro 22H2","activity_logs":[],"last_error":null})j"},
        BodyCase{"FailedPageWithoutTitle",
                 [](DesktopCrmShellState& state) {
                     // A failed page sets last_error but not current_url, which stays at the login
                     // page in the expected body.
                     state.handlePageError(
                         {QUrl(QStringLiteral("http://127.0.0.1:8765/crm/task")), true},
                         QStringLiteral("net::ERR_CONNECTION_RESET \"x\""));
                 },
                 std::nullopt, std::nullopt,
                 R"j({"issue_type":"lead","title":"Lead page button","description":null,)j"
                 R"j("current_url":"http://127.0.0.1:8765/login","page_title":null,)j"
                 R"j("app_version_name":"1.0.32","app_version_code":33,"device_name":"sales-pc",)j"
                 R"j("os_version":"Windows 10 Pro 22H2","activity_logs":[],)j"
                 R"j("last_error":"net::ERR_CONNECTION_RESET \"x\""})j"},
        BodyCase{
            "UntitledPageAndLoneSurrogateInDescription", [](DesktopCrmShellState&) {},
            QStringLiteral("half ") + QChar(0xD83D) + QStringLiteral(" pair"), "",
            R"j({"issue_type":"lead","title":"Lead page button","description":"half \ud83d pair",)j"
            R"j("current_url":"http://127.0.0.1:8765/login","page_title":"",)j"
            R"j("app_version_name":"1.0.32","app_version_code":33,"device_name":"sales-pc",)j"
            R"j("os_version":"Windows 10 Pro 22H2","activity_logs":[],"last_error":null})j"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IssueReport, CarriesTheNewest80RecordsNewestFirst) {
    // Numbered 0 to 149, more than a report carries, so the cut at 80 shows.
    for (int n = 0; n < 150; ++n)
        state->recordEvent("test_step", {{"n", n}});
    token = "tok-1";
    send();

    const auto body = parseJsonText(server.requests().at(0).body);
    ASSERT_TRUE(body);
    const auto& logs = (*body)["activity_logs"];
    ASSERT_EQ(logs.size(), 80u);
    EXPECT_EQ(logs[0]["type"], "session") << "the token check just before sending comes first";
    // The session record takes the first of the 80 places, leaving 79 for the numbered ones: k = 1
    // is n = 149 and k = 79 is n = 71. The older ones, 70 down to 0, are left out.
    for (int k = 1; k < 80; ++k) {
        EXPECT_EQ(logs[k]["n"], 150 - k) << "entry " << k;
    }
    EXPECT_EQ(encodeJsonText(logs[1]),
              R"({"type":"test_step","at":"2025-03-04T09:05:07.000","n":149})")
        << "each record keeps its keys in their order";
}

struct OutcomeCase {
    const char* name;
    // Gets the running test itself, so that a row can change the server, the time-out or the
    // origin before the report goes out.
    std::function<void(IssueReport&)> arrange;
    std::string record;
    QString message;
};

void PrintTo(const OutcomeCase& row, std::ostream* out) {
    *out << row.name;
}

class IssueReportOutcome : public IssueReport, public ::testing::WithParamInterface<OutcomeCase> {};

// Both lists are compared whole, so each outcome must leave exactly one record and one message.
// The prefix takes in the failure type as well, so a report recorded in both ways would not pass.
TEST_P(IssueReportOutcome, IsRecordedAndShown) {
    GetParam().arrange(*this);
    token = "tok-1";
    send();
    EXPECT_EQ(recordsOfType("desktop_issue"), std::vector<std::string>{GetParam().record});
    EXPECT_EQ(shownMessages(), std::vector<QString>{GetParam().message});
}

// Any answer from the server, even 500 or 422, is recorded as a report with its status code; only
// the message tells success from refusal. The failure type is for requests that got no answer at
// all. The first row arranges nothing and relies on the server's usual 201.
INSTANTIATE_TEST_SUITE_P(
    Answers, IssueReportOutcome,
    ::testing::Values(
        OutcomeCase{"Created", [](IssueReport&) {},
                    R"({"type":"desktop_issue_report","status_code":201})",
                    QStringLiteral("Issue report admin ko send ho gayi.")},
        OutcomeCase{"ServerError", [](IssueReport& t) { t.server.answerWith(500); },
                    R"({"type":"desktop_issue_report","status_code":500})",
                    QStringLiteral("Report send nahi hui: 500")},
        OutcomeCase{"Unprocessable", [](IssueReport& t) { t.server.answerWith(422); },
                    R"({"type":"desktop_issue_report","status_code":422})",
                    QStringLiteral("Report send nahi hui: 422")},
        OutcomeCase{
            "NoAnswer",
            [](IssueReport& t) {
                // The cap replaces the report's 15 seconds with 300 ms, and the held answer makes
                // sure that it runs out.
                t.shortenTimeOuts();
                t.server.holdAnswers();
            },
            R"({"type":"desktop_issue_report_failed","error":"Request timed out after 300 ms"})",
            QStringLiteral("Report send error: Request timed out after 300 ms")},
        OutcomeCase{"ConnectionRefused",
                    [](IssueReport& t) {
                        // Static because the report is sent after this lambda has returned: a
                        // plain local would be gone by then, and the port no longer held for the
                        // refusal.
                        static testing::RefusingPort refusing;
                        t.rewriting->setOrigin(refusing.url(QStringLiteral("/")));
                    },
                    R"({"type":"desktop_issue_report_failed","error":"Connection refused"})",
                    QStringLiteral("Report send error: Connection refused")}),
    [](const auto& info) { return std::string(info.param.name); });

// The token is still empty here, so the check before sending finds none: the user is asked to log
// in, and not even a session record is added.
TEST_F(IssueReport, WithoutATokenNothingIsSentOrRecorded) {
    const auto before = records();
    send();
    EXPECT_EQ(shownMessages(),
              std::vector<QString>{QStringLiteral("Login ke baad report admin ko send hogi.")});
    EXPECT_EQ(records(), before);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(IssueReport, WithATokenButNoVersionRecordNothingIsSentOrRecorded) {
    // Held before the new controller is made, so that this one never gets a version during the
    // report.
    platform.version->holdAnswer = true;
    makeController(platform.facilities());
    // The old spy watched the controller just replaced and would see nothing from this one.
    snacks = std::make_unique<QSignalSpy>(state.get(), &DesktopCrmShellState::snackRequested);
    token = "tok-1";
    const auto before = records();
    send();
    // Guards the premise: had the version arrived while the report ran, the checks below would be
    // about another case.
    ASSERT_FALSE(state->packageInfo());
    platform.version->holdAnswer = false;
    EXPECT_EQ(shownMessages(),
              std::vector<QString>{QStringLiteral("Login ke baad report admin ko send hogi.")});
    EXPECT_EQ(server.requestCount(), 0u);
    // The token check ran before the report stopped and left its record; that makes the one more.
    EXPECT_EQ(records().size(), before.size() + 1) << "only the session record";
}

TEST_F(IssueReport, FailedTitleReadIsRecordedAndShown) {
    token = "tok-1";
    // Answers the token script and throws for every other one, so the report gets past the token
    // check and fails at the title. An exact match is enough, as no page load runs here to put the
    // tracker in front of the token script.
    view.evaluate = [this](const QString& script) -> nlohmann::ordered_json {
        if (script == QString::fromUtf8(kTokenScript)) {
            return encodeJsonText({{"token", token}, {"title", "Leads"}, {"url", "u"}});
        }
        throw WebViewError("title read refused");
    };
    send();
    EXPECT_EQ(shownMessages(),
              std::vector<QString>{QStringLiteral("Report send error: title read refused")});
    EXPECT_EQ(recordsOfType("desktop_issue_report_failed"),
              std::vector<std::string>{
                  R"({"type":"desktop_issue_report_failed","error":"title read refused"})"});
    // The title is part of the body, so a failure to read it stops the report before a request is
    // made.
    EXPECT_EQ(server.requestCount(), 0u);
}

// Unlike the title read, the token check passes its exception on to the caller, with neither a
// message nor a record. Code that calls the report must be ready for it.
TEST_F(IssueReport, RefusedTokenCheckEndsTheReportSilently) {
    token = "tok-1";
    view.evaluate = [](const QString&) -> nlohmann::ordered_json {
        throw WebViewError("evaluation refused");
    };
    const auto before = records();
    EXPECT_THROW(send(), WebViewError);
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(records(), before);
    EXPECT_EQ(server.requestCount(), 0u);
}

// Reports do not hold each other back as registrations do: a second one goes out while the first
// still waits.
TEST_F(IssueReport, TwoReportsInFlightAreIndependent) {
    server.holdAnswers();
    token = "tok-1";
    auto first = state->sendReport(QStringLiteral("task"), QStringLiteral("One"), QString(), true);
    auto second = state->sendReport(QStringLiteral("task"), QStringLiteral("Two"), QString(), true);
    // Both requests arrive while no answer has been given, which proves that the second did not
    // wait for the first.
    ASSERT_TRUE(server.waitForRequests(2));
    server.release();
    testing::waitFor(std::move(first));
    testing::waitFor(std::move(second));
    EXPECT_EQ(recordsOfType("desktop_issue_report\"").size(), 2u);
    EXPECT_EQ(shownMessages().size(), 2u);
}

// The token travels in the Authorization header and nowhere else: not in a body, not in
// another header, not in a record.
TEST_F(IssueReport, TokenTravelsOnlyInTheAuthorizationHeader) {
    const std::string secret = "tok-SECRET-42";
    // The page's token comes with spaces around it; the header checked below must carry it
    // trimmed.
    token = "  " + secret + " ";
    // The load sends the registration and the report follows, so both kinds of request are checked
    // in one run.
    finishLoad();
    send();

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u) << "a registration and a report";
    for (const auto& request : requests) {
        // Comparing the whole list also rules out a second Authorization header.
        EXPECT_EQ(request.values("Authorization"), std::vector<std::string>{"Bearer " + secret});
        // The report is sent with its logs, so a token that got into an earlier record would show
        // up in this body too.
        EXPECT_EQ(request.body.find(secret), std::string::npos) << request.path;
        for (const auto& [name, value] : request.headers) {
            if (name != "Authorization")
                EXPECT_EQ(value.find(secret), std::string::npos) << name;
        }
    }
    // Covers the records made after the report's body was put together, such as the one for its
    // own outcome.
    for (const auto& record : records()) {
        EXPECT_EQ(record.find(secret), std::string::npos) << record;
    }
}

} // namespace
} // namespace mivo

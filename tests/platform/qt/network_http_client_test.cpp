/*
 * Sends real requests from the HTTP client to loopback servers and checks both sides: what arrived
 * there, and what the caller got, a status code or the text of a BackendError. A test first tells
 * its server how to behave, then posts through the fixture's helpers, then looks at the recorded
 * requests. An exchange can outlive the caller's wait, so many tests also wait until no exchange
 * is in flight.
 */
#include "backend_request.h"
#include "fakes.h"
#include "loopback_server.h"
#include "network_http_client.h"

#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <variant>

namespace mivo {
namespace {

using ::testing::HasSubstr;
using testing::LoopbackServer;
using namespace std::chrono_literals;

// The expected failure text in the time-out test spells this value out, so the two change
// together.
constexpr auto kShortTimeout = 300ms;
// The raw string needs its own delimiter because the text itself contains a closing parenthesis
// followed by a quote. The ü takes two bytes in UTF-8, which tells a length in bytes from one in
// characters.
const QByteArray
    kBody(R"json({"platform":"windows","device_label":"Büro-Rechner (Windows 10 Pro 22H2)"})json");

class NetworkClient : public ::testing::Test {
protected:
    // Waits for the exchange to end and returns the status code; a failed exchange leaves as an
    // exception.
    int post(const QUrl& url, std::chrono::milliseconds timeout = 5s) {
        return testing::waitFor(
            client.post(url, backendHeaders(QStringLiteral("tok-123")), kBody, timeout));
    }
    // Turns a BackendError into its text, so a test can compare it in one line. A request that
    // succeeds gives a text no test expects, and any other exception passes through and fails the
    // test.
    std::string failureOf(const QUrl& url, std::chrono::milliseconds timeout = 5s) {
        try {
            post(url, timeout);
        } catch (const BackendError& error) {
            return error.what();
        }
        return "no failure";
    }
    // Turns the event loop for up to five seconds while it waits; false means an exchange was
    // still open then.
    bool waitUntilAllExchangesEnded() {
        return QTest::qWaitFor([&] { return client.exchangesInFlight() == 0; }, 5000);
    }

    // Declared before the client, so it is destroyed after it and outlives it in every test.
    LoopbackServer server;
    NetworkHttpClient client;
};

TEST_F(NetworkClient, SendsTheThreeHeadersAndTheBodyWithItsLength) {
    ASSERT_EQ(post(server.url(QStringLiteral("/api/mobile/app-installation"))), 201);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests.front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/mobile/app-installation");
    EXPECT_EQ(request.body, kBody.toStdString()) << "raw UTF-8, byte for byte";

    using Values = std::vector<std::string>;
    // Compared as lists, so the header must have exactly one value.
    EXPECT_EQ(request.values("Accept"), Values{"application/json"});
    EXPECT_EQ(request.values("Content-Type"), Values{"application/json"}) << "no charset";
    EXPECT_EQ(request.values("Authorization"), Values{"Bearer tok-123"});
    EXPECT_EQ(request.values("Content-Length"), Values{std::to_string(kBody.size())});
    EXPECT_TRUE(request.values("Transfer-Encoding").empty()) << "never chunked";

    // Besides the three, only what the HTTP client adds for the transfer itself.
    const std::set<std::string> transport{
        "host", "content-length", "connection", "accept-encoding", "accept-language", "user-agent"};
    for (const auto& [name, value] : request.headers) {
        std::string lower = name;
        // Header names are case-insensitive, so they are compared in lower case. The unsigned char
        // matters: tolower is undefined for a negative char.
        std::ranges::transform(lower, lower.begin(),
                               [](unsigned char c) { return std::tolower(c); });
        if (lower == "accept" || lower == "content-type" || lower == "authorization")
            continue;
        // The set is an upper bound: a header in it may be absent, but one outside it fails the
        // test.
        EXPECT_TRUE(transport.contains(lower)) << "unexpected header " << name << ": " << value;
    }
}

struct StatusCase {
    const char* name;
    int status;
    std::vector<std::pair<std::string, std::string>> headers;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// row type.
void PrintTo(const StatusCase& row, std::ostream* out) {
    *out << row.name;
}

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class NetworkClientStatus : public NetworkClient,
                            public ::testing::WithParamInterface<StatusCase> {};

// A 401, 422 or 500 is an answer like any other: post returns it, and an exception here would fail
// the test.
TEST_P(NetworkClientStatus, TheStatusCodeIsTheOutcome) {
    server.answerWith(GetParam().status, GetParam().headers);
    EXPECT_EQ(post(server.url(QStringLiteral("/api/desktop/issue-reports"))), GetParam().status);
    EXPECT_TRUE(waitUntilAllExchangesEnded()) << "the manager is deleted once the answer is in";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NetworkClientStatus,
    ::testing::Values(StatusCase{"Created", 201, {}}, StatusCase{"Ok", 200, {}},
                      StatusCase{"Unauthorized", 401, {}},
                      StatusCase{
                          "UnauthorizedWithChallenge", 401, {{"WWW-Authenticate", "Bearer"}}},
                      StatusCase{"Unprocessable", 422, {}}, StatusCase{"ServerError", 500, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RedirectCase {
    const char* name;
    int redirectStatus;
    const char* path;
    std::variant<int, std::string> outcome; // status code or failure text
    // Counts the first request too: five redirects followed make six requests.
    std::size_t requests;
    std::string lastMethod;
};

void PrintTo(const RedirectCase& row, std::ostream* out) {
    *out << row.name;
}

class NetworkClientRedirect : public NetworkClient,
                              public ::testing::WithParamInterface<RedirectCase> {};

// With /hop/5 the client follows five redirects and the sixth request gets the 201. With /hop/6
// that sixth request is answered by one more redirect, which is not followed, so the server again
// sees six requests but the caller gets a failure.
TEST_P(NetworkClientRedirect, FollowsAtMostFiveWithinTheOrigin) {
    const auto& row = GetParam();
    server.redirectWith(row.redirectStatus);
    const QUrl url = server.url(QString::fromLatin1(row.path));
    // get_if gives null when the row holds a failure text, which picks the other branch.
    if (const int* status = std::get_if<int>(&row.outcome)) {
        EXPECT_EQ(post(url), *status);
    } else {
        EXPECT_EQ(failureOf(url), std::get<std::string>(row.outcome));
    }
    const auto requests = server.requests();
    // Has to stop the test on a mismatch, since back() on an empty list is undefined.
    ASSERT_EQ(requests.size(), row.requests);
    const auto& last = requests.back();
    EXPECT_EQ(last.method, row.lastMethod);
    // The GET that follows a 303 must carry no body, while a repeated POST carries the whole of
    // it.
    EXPECT_EQ(last.body, row.lastMethod == "POST" ? kBody.toStdString() : "");
    EXPECT_EQ(last.values("Authorization"), std::vector<std::string>{"Bearer tok-123"});
    EXPECT_TRUE(waitUntilAllExchangesEnded());
}

// 301 and 302 keep the POST here, although browsers commonly switch to GET for them; only 303
// changes the method.
INSTANTIATE_TEST_SUITE_P(
    Chains, NetworkClientRedirect,
    ::testing::Values(RedirectCase{"FiveTemporary", 307, "/hop/5", 201, 6, "POST"},
                      RedirectCase{"FivePermanent", 308, "/hop/5", 201, 6, "POST"},
                      RedirectCase{"FoundRepeatsThePost", 302, "/hop/2", 201, 3, "POST"},
                      RedirectCase{"MovedRepeatsThePost", 301, "/hop/1", 201, 2, "POST"},
                      RedirectCase{"SeeOtherFetchesWithGet", 303, "/hop/1", 201, 2, "GET"},
                      RedirectCase{"SixAreTooMany", 307, "/hop/6",
                                   std::string("Too many redirects"), 6, "POST"}),
    [](const auto& info) { return std::string(info.param.name); });

// Fault guarded against: a redirect carrying the bearer token to another server.
TEST_F(NetworkClient, RedirectToAnotherOriginFailsAndSendsNothingThere) {
    // A second server on the same host has another port, and that alone makes it another origin.
    LoopbackServer elsewhere;
    server.redirectElsewhere(elsewhere.url(QStringLiteral("/collect")));
    EXPECT_EQ(failureOf(server.url(QStringLiteral("/elsewhere"))),
              "Redirect to another origin refused");
    // Gives a stray request time to arrive before the count is taken.
    QTest::qWait(100);
    EXPECT_EQ(elsewhere.requestCount(), 0u);
}

TEST_F(NetworkClient, ConnectionRefusedFailsWithQtsText) {
    testing::RefusingPort refusing;
    EXPECT_EQ(failureOf(refusing.url(QStringLiteral("/api/mobile/app-installation"))),
              "Connection refused");
    EXPECT_TRUE(waitUntilAllExchangesEnded());
}

class NetworkClientDroppedConnection
    : public NetworkClient,
      public ::testing::WithParamInterface<testing::DroppingServer::Drop> {};

// Fault guarded against: Qt sending the same report a second time after the server dropped
// the connection without an answer, so the administrators got duplicates.
TEST_P(NetworkClientDroppedConnection, FailsAfterExactlyOneAttempt) {
    testing::DroppingServer dropping(GetParam());
    EXPECT_EQ(failureOf(dropping.url(QStringLiteral("/api/desktop/issue-reports"))),
              "Connection closed");
    EXPECT_TRUE(waitUntilAllExchangesEnded());
    // A repeated attempt could come after the failure was reported, so the count is taken a little
    // later.
    QTest::qWait(200);
    EXPECT_EQ(dropping.requestCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Drops, NetworkClientDroppedConnection,
                         ::testing::Values(testing::DroppingServer::Drop::Reset,
                                           testing::DroppingServer::Drop::Close),
                         [](const auto& info) {
                             // Any value but Reset is named Close, so a further kind of drop needs
                             // its own name here, or two tests would share one.
                             return info.param == testing::DroppingServer::Drop::Reset ? "Reset"
                                                                                       : "Close";
                         });

// Either no answer comes at all, or one begins and its body does not finish.
enum class Silence { NoAnswer, BodyStalls };

class NetworkClientTimeout : public NetworkClient, public ::testing::WithParamInterface<Silence> {};

// The time-out frees the caller after 300 ms but does not abort the exchange: it still counts as
// in flight until the server is released and the answer completes.
TEST_P(NetworkClientTimeout, EndsTheWaitButNotTheRequest) {
    GetParam() == Silence::NoAnswer ? server.holdAnswers() : server.stallBodies();
    EXPECT_EQ(failureOf(server.url(QStringLiteral("/api/mobile/app-installation")), kShortTimeout),
              "Request timed out after 300 ms");
    // Checked before the release, while the request is still held.
    ASSERT_EQ(server.waiting(), 1u) << "the server still holds the request";
    EXPECT_EQ(client.exchangesInFlight(), 1) << "the request goes on in the background";

    server.release();
    EXPECT_TRUE(waitUntilAllExchangesEnded()) << "its manager goes once the answer is in";
    EXPECT_EQ(server.requests().front().body, kBody.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Silences, NetworkClientTimeout,
                         ::testing::Values(Silence::NoAnswer, Silence::BodyStalls),
                         [](const auto& info) {
                             return info.param == Silence::NoAnswer ? "NoAnswer" : "BodyStalls";
                         });

// Fault guarded against: each hop of a redirect chain getting the whole time-out afresh.
TEST_F(NetworkClient, TimeOutCoversTheWholeRedirectChain) {
    // Each redirect comes after 150 ms, well within 500 ms by itself, but five of them take 750
    // ms. The limit therefore strikes around the fourth request, before the chain can reach its
    // sixth.
    server.redirectWith(307, 150ms);
    EXPECT_EQ(failureOf(server.url(QStringLiteral("/hop/5")), 500ms),
              "Request timed out after 500 ms");
    EXPECT_TRUE(waitUntilAllExchangesEnded()) << "the hop in flight ends, the chain is dropped";
    EXPECT_LT(server.requestCount(), 6u);
}

// Whole seconds are named in s and anything else in ms, so 1500 ms is not rounded.
TEST_F(NetworkClient, TimeOutTextNamesTheWait) {
    EXPECT_EQ(timeoutText(12s), "Request timed out after 12 s");
    EXPECT_EQ(timeoutText(15s), "Request timed out after 15 s");
    EXPECT_EQ(timeoutText(1500ms), "Request timed out after 1500 ms");
}

// Waiting for the server yields to the event loop: a ticker keeps counting meanwhile.
TEST_F(NetworkClient, WaitingKeepsTheEventLoopTurning) {
    server.holdAnswers();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] { ++ticks; });
    ticker.start(10);
    // The result is not awaited yet: the request has to be under way by itself for the server to
    // see it in the next step.
    auto request = client.post(server.url(QStringLiteral("/api/mobile/app-installation")),
                               backendHeaders(QStringLiteral("tok-123")), kBody, 5s);
    ASSERT_TRUE(server.waitForRequests(1));
    // Taken once the server holds the request, so the ticks counted from here on fall within the
    // wait for its answer.
    const int before = ticks;
    QTest::qWait(200);
    EXPECT_GT(ticks, before);
    // Must come before the result is awaited, or the held request would run into its 5 s time-out.
    server.release();
    EXPECT_EQ(testing::waitFor(std::move(request)), 201);
}

} // namespace
} // namespace mivo

/*
 * Drives the controller's registration and report through a real forwarding proxy and checks the
 * outcome in the proxy's log, the loopback server's requests, the login forms opened and the
 * controller's records. useProxy() comes first in each test, since it starts the proxy, sets the
 * environment and builds the client chain and the controller. A request then goes from the
 * controller through the origin-rewriting client and the network client to the proxy, which alone
 * can resolve the CRM's name, and on to the server. Tests change promptTime, typed or the server's
 * answer before they start a request.
 */
#include "backend_fixture.h"
#include "desktop_crm_shell_state.h"
#include "forwarding_proxy_process.h"
#include "proxy_credentials.h"
#include "scoped_environment.h"
#include "system_proxy.h"
#include "test_certificates.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <gmock/gmock.h>

#include <algorithm>
#include <set>

namespace mivo {
namespace {

using ::testing::ElementsAre;
using testing::ForwardingProxyProcess;
using namespace std::chrono_literals;

// Resolved by the test proxy alone: a request that went past the proxy cannot arrive.
constexpr char kCrmName[] = "crm.proxy.test";
// Both logins share the user, so the password alone decides. ProxyLoginCases searches the records
// for parts of both passwords, so a changed password needs the same change there.
const ProxyLogin kRightLogin{QStringLiteral("asha"), QStringLiteral("s3cret pass")};
const ProxyLogin kWrongLogin{QStringLiteral("asha"), QStringLiteral("guess")};

QString loginText(const ProxyLogin& login) {
    return login.user + QLatin1Char(':') + login.password;
}

// The controller's registration and report through a real forwarding proxy, as an office
// network has it: http_proxy, https_proxy and no_proxy in the environment, read by the
// system's proxy settings as the program does.
class BackendThroughProxy : public testing::BackendFixture {
protected:
    static void SetUpTestSuite() { followSystemProxySettings(); }

    // The base class goes first so that the proxy is still running while the base winds down.
    void TearDown() override {
        BackendFixture::TearDown();
        proxy.reset();
    }

    // A proxy that knows the CRM's name, asking for kRightLogin when `asksLogin`; requests go to
    // `origin`, by default the CRM's name on the loopback server's port.
    void useProxy(bool asksLogin, std::optional<QUrl> origin = std::nullopt,
                  const char* noProxy = nullptr, int crmPort = 0) {
        const int port = crmPort ? crmPort : server.origin().port();
        ForwardingProxyProcess::Options options;
        if (asksLogin) {
            options.login = loginText(kRightLogin);
        }
        options.names = {QStringLiteral("%1=127.0.0.1:%2").arg(QLatin1String(kCrmName)).arg(port)};
        proxy = std::make_unique<ForwardingProxyProcess>(options);
        ASSERT_TRUE(proxy->running()) << "the test proxy did not start";
        proxyAddress = proxy->address();
        // The variables are set before the client and the controller are made. Null leaves a
        // variable unset, so an all_proxy or no_proxy from the machine running the tests cannot
        // steer the requests. proxyAddress is a member declared before `environment`, so the
        // pointers given here stay valid as long as that object lives.
        environment.emplace(std::initializer_list<std::pair<const char*, const char*>>{
            {"http_proxy", proxyAddress.constData()},
            {"https_proxy", proxyAddress.constData()},
            {"all_proxy", nullptr},
            {"no_proxy", noProxy}});

        credentials = std::make_shared<ProxyCredentials>();
        // Plays the user at the login form: it notes the host, takes promptTime and returns
        // `typed`, where nothing means cancelled. Both members are read when the form runs, so a
        // test can set them after useProxy().
        credentials->setPrompt([this](QString host) -> QCoro::Task<std::optional<ProxyLogin>> {
            prompts.push_back(host);
            co_await QCoro::sleepFor(promptTime);
            co_return typed;
        });
        network = std::make_shared<NetworkHttpClient>(credentials);
        rewriting = std::make_shared<testing::OriginRewritingClient>(
            network, origin.value_or(QUrl(QStringLiteral("http://%1:%2")
                                              .arg(QLatin1String(kCrmName))
                                              .arg(port))));
        platform.http = rewriting;
        makeController(platform.facilities());
        waitForVersion();
        token = "tok-1";
    }

    // Waits until the report is done. A test that needs two requests under way at once calls
    // state->sendReport() itself.
    void sendReport() {
        testing::waitFor(state->sendReport(QStringLiteral("other"), QStringLiteral("Proxy"),
                                           QString(), false));
    }

    // What the proxy answered each request to that path, in order.
    std::vector<std::string> proxyAnswers(std::string_view path) {
        // A numeric answer is a status the proxy sent itself and becomes text like "407 to none";
        // a text answer becomes "forwarded with right". The log describes the login by a word and
        // does not repeat it.
        std::vector<std::string> answers;
        for (const auto& request : proxy->seen("POST", path)) {
            answers.push_back(request["answer"].is_number()
                                  ? std::to_string(request["answer"].get<int>()) + " to " +
                                        request["login"].get<std::string>()
                                  : request["answer"].get<std::string>() + " with " +
                                        request["login"].get<std::string>());
        }
        return answers;
    }

    std::vector<std::string> serverPaths() const {
        std::vector<std::string> paths;
        for (const auto& request : server.requests()) {
            paths.push_back(request.path);
        }
        return paths;
    }

    std::unique_ptr<ForwardingProxyProcess> proxy;
    QByteArray proxyAddress;
    std::optional<::testing::ScopedEnvironment> environment;
    std::shared_ptr<ProxyCredentials> credentials;
    std::optional<ProxyLogin> typed = kRightLogin;
    std::chrono::milliseconds promptTime = 20ms;
    std::vector<QString> prompts;
};

TEST_F(BackendThroughProxy, OpenProxyCarriesRegistrationAndReport) {
    useProxy(false);
    finishLoad();
    sendReport();

    EXPECT_THAT(proxyAnswers("/api/mobile/app-installation"), ElementsAre("forwarded with none"));
    EXPECT_THAT(proxyAnswers("/api/desktop/issue-reports"), ElementsAre("forwarded with none"));
    EXPECT_THAT(serverPaths(),
                ElementsAre("/api/mobile/app-installation", "/api/desktop/issue-reports"));
    EXPECT_THAT(recordsOfType("desktop_"),
                ElementsAre(R"j({"type":"desktop_issue_report","status_code":201})j",
                            R"j({"type":"desktop_install_sync","status_code":201,"ok":true})j"));
    EXPECT_TRUE(prompts.empty()) << "an open proxy asks nobody";
}

struct LoginCase {
    const char* name;
    std::optional<ProxyLogin> typed; // nothing: the form is cancelled
    // A set drops order and repeats, so a case says which answers the proxy gave, not how many
    // times.
    std::set<std::string> registrationAnswers;
    std::size_t prompts;
    std::vector<std::string> records; // newest first
};

// GoogleTest finds this by the argument's type and prints the case's name in place of its raw
// bytes.
void PrintTo(const LoginCase& row, std::ostream* out) {
    *out << row.name;
}

class ProxyLoginCases : public BackendThroughProxy,
                        public ::testing::WithParamInterface<LoginCase> {};

// Registration first, then a report: how often the user is asked and what reaches the server.
TEST_P(ProxyLoginCases, AreAskedForAndJudged) {
    useProxy(true);
    typed = GetParam().typed;
    finishLoad();
    sendReport();

    const auto registration = proxyAnswers("/api/mobile/app-installation");
    EXPECT_EQ(std::set<std::string>(registration.begin(), registration.end()),
              GetParam().registrationAnswers);
    // An empty optional is unequal to a login, so a cancelled form counts as not delivered, like
    // the wrong login.
    const bool delivered = GetParam().typed == kRightLogin;
    const auto report = proxyAnswers("/api/desktop/issue-reports");
    EXPECT_EQ(std::count(report.begin(), report.end(), "forwarded with right"), delivered ? 1 : 0);
    EXPECT_EQ(server.requestCount(), delivered ? 2u : 0u)
        << "each request arrives once, or not at all";
    EXPECT_EQ(prompts.size(), GetParam().prompts);
    for (const QString& host : prompts) {
        EXPECT_EQ(host, QStringLiteral("127.0.0.1")) << "the form names the proxy";
    }
    EXPECT_EQ(recordsOfType("desktop_"), GetParam().records);
    // All records are searched, not just those of the two requests, since neither password may end
    // up in one.
    for (const auto& text : records()) {
        EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("s3cret")));
        EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("guess")));
    }
}

// The function at the end turns `name` into the test's name, so it must be unique and hold no
// blanks. After a cancelled form there is no login to send, so the proxy sees only requests
// without one and the report opens a second form.
INSTANTIATE_TEST_SUITE_P(
    Logins, ProxyLoginCases,
    ::testing::Values(
        // The answer is kept: the report's 407 is answered from it without a second form.
        LoginCase{"RightLoginAskedOnce",
                  kRightLogin,
                  {"407 to none", "forwarded with right"},
                  1,
                  {R"j({"type":"desktop_issue_report","status_code":201})j",
                   R"j({"type":"desktop_install_sync","status_code":201,"ok":true})j"}},
        // A refused login is forgotten, so the report asks again; neither request arrives.
        LoginCase{"WrongLoginFailsTheRequest",
                  kWrongLogin,
                  {"407 to none", "407 to wrong"},
                  2,
                  {R"j({"type":"desktop_issue_report_failed","error":"Proxy requires authentication"})j",
                   R"j({"type":"desktop_install_sync_failed","error":"Proxy requires authentication"})j"}},
        LoginCase{"CancelFailsTheRequest",
                  std::nullopt,
                  {"407 to none"},
                  2,
                  {R"j({"type":"desktop_issue_report_failed","error":"Proxy requires authentication"})j",
                   R"j({"type":"desktop_install_sync_failed","error":"Proxy requires authentication"})j"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackendThroughProxy, RequestsWaitingTogetherShareOneForm) {
    useProxy(true);
    // Long enough for the second request's 407 to come while the form is open.
    promptTime = 500ms;
    // Both tasks are started before either is waited for, so both can be refused while the one
    // form is open. Waiting for the first before starting the second would only show that a login
    // is kept.
    auto registration = state->handleLoadFinished(crmEndpoint(QStringLiteral("/crm/home")));
    auto report = state->sendReport(QStringLiteral("other"), QStringLiteral("Proxy"), QString(),
                                    false);
    testing::waitFor(std::move(registration));
    testing::waitFor(std::move(report));

    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(recordsOfType("desktop_install_sync_failed"), std::vector<std::string>{});
    EXPECT_EQ(recordsOfType("desktop_issue_report_failed"), std::vector<std::string>{});
}

TEST_F(BackendThroughProxy, TimeInTheFormIsNotTheExchangesTime) {
    useProxy(true);
    shortenTimeOuts();
    // With the form open for 600 ms and time-outs of 300 ms, the registration succeeds only if the
    // wait for the user is left out of the exchange's time.
    promptTime = 600ms; // twice the shortened time-out
    finishLoad();
    EXPECT_EQ(recordsOfType("desktop_install"),
              std::vector<std::string>{
                  R"j({"type":"desktop_install_sync","status_code":201,"ok":true})j"});
}

struct BypassCase {
    const char* name;
    const char* noProxy;
    bool throughProxy;
};

void PrintTo(const BypassCase& row, std::ostream* out) {
    *out << row.name;
}

class ProxyBypass : public BackendThroughProxy,
                    public ::testing::WithParamInterface<BypassCase> {};

// A name that no_proxy lists is looked up directly, and this one only the proxy knows: the
// request fails there instead of arriving.
TEST_P(ProxyBypass, FollowsNoProxy) {
    useProxy(false, std::nullopt, GetParam().noProxy);
    finishLoad();

    // The proxy's and the server's counts agree: a bypassed request is missing from the proxy's
    // log and does not reach the server either, because the direct lookup of the name fails. That
    // failure is the record expected below.
    EXPECT_EQ(proxy->seen("POST", "/api/mobile/app-installation").size(),
              GetParam().throughProxy ? 1u : 0u);
    EXPECT_EQ(server.requestCount(), GetParam().throughProxy ? 1u : 0u);
    EXPECT_EQ(recordsOfType("desktop_install"),
              std::vector<std::string>{
                  GetParam().throughProxy
                      ? R"j({"type":"desktop_install_sync","status_code":201,"ok":true})j"
                      : R"j({"type":"desktop_install_sync_failed","error":"Host crm.proxy.test not found"})j"});
}

// The lists that match hold the full name, its domain with a leading dot (.proxy.test covers
// crm.proxy.test), the name after a comma and a blank, or a star for every host. Entries for other
// names or address ranges must leave the proxy in use.
INSTANTIATE_TEST_SUITE_P(
    NoProxy, ProxyBypass,
    ::testing::Values(BypassCase{"Unset", nullptr, true},
                      BypassCase{"OtherNamesListed", "example.org,.corp,10.0.0.0/8", true},
                      BypassCase{"NameListed", "crm.proxy.test", false},
                      BypassCase{"DomainListed", ".proxy.test", false},
                      BypassCase{"ListedAmongOthers", "example.org, crm.proxy.test,.corp", false},
                      BypassCase{"EveryHost", "*", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The system's settings send no loopback address to a proxy, listed or not.
TEST_F(BackendThroughProxy, LoopbackAddressGoesDirect) {
    useProxy(false, server.origin());
    finishLoad();
    EXPECT_TRUE(proxy->seen().empty());
    EXPECT_EQ(server.requestCount(), 1u);
}

struct DirectLoginCase {
    const char* name;
    bool proxySet; // a proxy for other names, or none at all
};

void PrintTo(const DirectLoginCase& row, std::ostream* out) {
    *out << row.name;
}

class DirectServerAskingForProxyLogin : public BackendThroughProxy,
                                        public ::testing::WithParamInterface<DirectLoginCase> {};

// A server reached without a proxy that answers 407 is after the proxy password: nobody is
// asked, no login reaches it, and each request fails once.
TEST_P(DirectServerAskingForProxyLogin, GetsNoLogin) {
    useProxy(true, server.origin());
    if (!GetParam().proxySet) {
        environment.emplace(std::initializer_list<std::pair<const char*, const char*>>{
            {"http_proxy", nullptr}, {"https_proxy", nullptr}, {"all_proxy", nullptr},
            {"no_proxy", nullptr}});
    }
    server.answerWith(407, {{"Proxy-Authenticate", R"(Basic realm="office")"}});
    finishLoad();
    sendReport();

    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(prompts.empty()) << "asked for " << prompts.front().toStdString();
    EXPECT_THAT(serverPaths(),
                ElementsAre("/api/mobile/app-installation", "/api/desktop/issue-reports"));
    for (const auto& request : server.requests()) {
        EXPECT_THAT(request.values("Proxy-Authorization"), ::testing::IsEmpty()) << request.path;
    }
    EXPECT_TRUE(proxy->seen().empty());
    EXPECT_THAT(recordsOfType("desktop_"),
                ElementsAre(R"j({"type":"desktop_issue_report_failed","error":"Proxy requires authentication"})j",
                            R"j({"type":"desktop_install_sync_failed","error":"Proxy requires authentication"})j"));
}

INSTANTIATE_TEST_SUITE_P(Direct, DirectServerAskingForProxyLogin,
                         ::testing::Values(DirectLoginCase{"ProxyForOtherNames", true},
                                           DirectLoginCase{"NoProxyAtAll", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackendThroughProxy, HttpsGoesThroughATunnelAfterTheLogin) {
    const testing::TestCertificates certificates;
    ASSERT_TRUE(certificates.made) << "openssl could not make the test certificates";
    testing::LoopbackServer tlsServer(certificates);
    // The default configuration is shared by the whole process, so the original is kept and put
    // back before the checks, where an ASSERT could leave the test early.
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = original;
    trusting.addCaCertificates(QSslCertificate::fromPath(
        QString::fromStdString(certificates.caCertificate), QSsl::Pem));
    QSslConfiguration::setDefaultConfiguration(trusting);

    // The CRM's name must lead to the TLS server here, not to the fixture's plain one, so its port
    // goes into both the origin and the proxy's name entry.
    const int port = tlsServer.origin().port();
    useProxy(true, QUrl(QStringLiteral("https://%1:%2").arg(QLatin1String(kCrmName)).arg(port)),
             nullptr, port);
    finishLoad();
    sendReport();
    QSslConfiguration::setDefaultConfiguration(original);

    // Traffic inside the tunnel is encrypted, so the proxy sees CONNECT requests for the host and
    // no POST paths. The first must be refused for lack of a login and the last let through with
    // the right one; how many lie between is left open.
    const auto tunnels = proxy->seen("CONNECT", kCrmName);
    ASSERT_FALSE(tunnels.empty());
    EXPECT_EQ(tunnels.front()["login"], "none");
    EXPECT_EQ(tunnels.front()["answer"], 407);
    EXPECT_EQ(tunnels.back()["login"], "right");
    EXPECT_EQ(tunnels.back()["answer"], "forwarded");
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(tlsServer.requestCount(), 2u);
    EXPECT_THAT(recordsOfType("desktop_"),
                ElementsAre(R"j({"type":"desktop_issue_report","status_code":201})j",
                            R"j({"type":"desktop_install_sync","status_code":201,"ok":true})j"));
}

} // namespace
} // namespace mivo

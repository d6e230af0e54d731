#include "backend_request.h"
#include "crm_settings.h"
#include "crm_web_view.h"
#include "desktop_crm_shell_state.h"
#include "devserver_process.h"
#include "fakes.h"
#include "forwarding_proxy_process.h"
#include "loopback_server.h"
#include "network_http_client.h"
#include "page_proxy_login.h"
#include "proxy_credentials.h"
#include "proxy_login_dialog.h"
#include "screenshot_folder.h"
#include "system_proxy.h"
#include "test_crm_origin.h"
#include "web_engine_start.h"

#include <QAuthenticator>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace mivo::testing {
namespace {

using namespace std::chrono_literals;

constexpr char kCrmName[] = "crm.proxy.test";
constexpr char kUser[] = "asha";
constexpr char kPassword[] = "s3cret pass";

// The real web view behind a forwarding proxy that asks for a login. The CRM's name is known
// to the proxy alone, and the engine never sends loopback addresses to a proxy: the page
// loads only when it went through the proxy.
class PageThroughProxy : public ::testing::Test {
protected:
    // A process that fails to start ends the setup early; SetUp then fails each test with a
    // message naming the missing one. The server comes first because the proxy's options need its
    // port.
    static void SetUpTestSuite() {
        server = std::make_unique<DevServerProcess>(QStringLiteral("test-token-proxy-71c2"));
        if (!server->running()) {
            return;
        }
        ForwardingProxyProcess::Options options;
        options.login = QStringLiteral("%1:%2").arg(QLatin1String(kUser), QLatin1String(kPassword));
        options.names = {QStringLiteral("%1=127.0.0.1:%2")
                             .arg(QLatin1String(kCrmName))
                             .arg(server->origin().port())};
        proxy = std::make_unique<ForwardingProxyProcess>(options);
        if (!proxy->running()) {
            return;
        }
        // Before the engine starts: it reads the settings once. The stand-in's controls stay
        // direct.
        setenv("http_proxy", proxy->address().constData(), 1);
        setenv("https_proxy", proxy->address().constData(), 1);
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        followSystemProxySettings();
        // The origin carries the made-up name but the server's real port, so addresses built from
        // it resolve only at the proxy.
        overrideCrmOrigin(QUrl(
            QStringLiteral("http://%1:%2").arg(QLatin1String(kCrmName)).arg(server->origin().port())));
    }

    // The proxy goes first, since it forwards to the server.
    static void TearDownTestSuite() {
        proxy.reset();
        server.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(server && server->running()) << "the stand-in CRM server did not start";
        ASSERT_TRUE(proxy && proxy->running()) << "the test proxy did not start";
        // Notes the host before handing over to the real dialog, so `asked` counts prompts even
        // when the form is cancelled.
        credentials->setPrompt([this](QString host) {
            asked.push_back(host);
            return presentProxyLoginDialog(std::move(host));
        });
        state = std::make_unique<DesktopCrmShellState>(platform.facilities());
        // The proxy and its log last for the whole suite; this index separates the test's own
        // requests from earlier ones.
        seenBefore = proxy->seen().size();
    }

    // Kept out of SetUp so that the fixtures working on a bare page create no view.
    void openView() {
        view = std::make_unique<CrmWebView>(*state, prepareWebEngine(std::nullopt),
                                            webViewUserAgent(state->packageInfo()),
                                            WebViewServices{credentials, nullptr});
        view->resize(1200, 800);
        view->show();
    }

    // The view holds a reference to the state, so it has to be destroyed before it.
    void TearDown() override {
        state->detachScreen();
        view.reset();
        state.reset();
    }

    bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 15000) {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    // Finds the form among the view's children. Hidden ones are skipped, so a form that was closed
    // but not yet deleted does not count as open.
    ProxyLoginDialog* openForm() const {
        for (auto* form : view->findChildren<ProxyLoginDialog*>()) {
            if (form->isVisible()) {
                return form;
            }
        }
        return nullptr;
    }

    // The form runs its own event loop while the engine waits for the login: `act` answers
    // each one from a timer of the view's once it shows.
    void whenFormShows(std::function<void(ProxyLoginDialog&)> act) {
        // Owned by the view, so openView() must have run first, and polling ends when TearDown
        // destroys the view.
        auto* poll = new QTimer(view.get());
        QObject::connect(poll, &QTimer::timeout, poll, [this, act = std::move(act)] {
            ProxyLoginDialog* form = openForm();
            if (form && !form->property("answered").toBool()) {
                // Marked before `act` runs: key clicks and grabs can process events, and a further
                // tick must not answer the same form twice. A new form has no mark and is counted
                // separately.
                form->setProperty("answered", true);
                ++formsShown;
                act(*form);
            }
        });
        poll->start(50);
    }

    // Types into the form as a person would and presses the button.
    static void answer(ProxyLoginDialog& form, const QString& user, const QString& password,
                       const char* button) {
        // The ASSERTs here leave only this function, so a missing field shows up in the caller as
        // a form that stays open.
        auto* userField = form.findChild<QLineEdit*>(QStringLiteral("proxyUser"));
        auto* passwordField = form.findChild<QLineEdit*>(QStringLiteral("proxyPassword"));
        ASSERT_TRUE(userField && passwordField);
        EXPECT_TRUE(userField->hasFocus()) << "the form takes the typing at once";
        EXPECT_EQ(passwordField->echoMode(), QLineEdit::Password);
        QTest::keyClicks(userField, user);
        QTest::keyClicks(passwordField, password);
        auto* press = form.findChild<QPushButton*>(QLatin1String(button));
        ASSERT_NE(press, nullptr);
        QTest::mouseClick(press, Qt::LeftButton);
    }

    // What the proxy answered this test's requests with that method and path, in order.
    std::vector<std::string> proxyAnswers(std::string_view method, std::string_view path) {
        std::vector<std::string> answers;
        const auto seen = proxy->seen();
        for (std::size_t i = seenBefore; i < seen.size(); ++i) {
            const auto& request = seen[i];
            if (request.value("method", "") != method ||
                request.value("target", "").find(path) == std::string::npos) {
                continue;
            }
            // Turns a record into one phrase: a numeric answer with login "none" gives "407 to
            // none", a text answer "forwarded" with login "right" gives "forwarded with right".
            answers.push_back(request["answer"].is_number()
                                  ? "407 to " + request["login"].get<std::string>()
                                  : request["answer"].get<std::string>() + " with " +
                                        request["login"].get<std::string>());
        }
        return answers;
    }

    static inline std::unique_ptr<DevServerProcess> server;
    static inline std::unique_ptr<ForwardingProxyProcess> proxy;
    std::shared_ptr<ProxyCredentials> credentials = std::make_shared<ProxyCredentials>();
    std::vector<QString> asked;
    int formsShown = 0;
    std::size_t seenBefore = 0;
    FakePlatform platform;
    std::unique_ptr<DesktopCrmShellState> state;
    std::unique_ptr<CrmWebView> view;
};

TEST_F(PageThroughProxy, OneLoginServesThePageAndTheBackend) {
    openView();
    whenFormShows([this](ProxyLoginDialog& form) {
        QDir folder = screenshotFolder();
        folder.mkpath(QStringLiteral("."));
        view->grab().toImage().save(folder.filePath(QStringLiteral("proxy-login.png")));
        answer(form, QLatin1String(kUser), QLatin1String(kPassword), "signInButton");
    });
    ASSERT_TRUE(waitUntil([&] {
        return state->statusText() == QStringLiteral("Ready") &&
               QUrl(state->currentUrl()).path() == QStringLiteral("/login");
    })) << state->statusText().toStdString() << ", forms shown: " << formsShown;
    EXPECT_EQ(formsShown, 1);
    // The prompt names the proxy's host, not the CRM's.
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("127.0.0.1")});
    EXPECT_EQ(QUrl(state->currentUrl()).host(), QLatin1String(kCrmName));
    EXPECT_FALSE(state->lastError().has_value());
    const auto login = proxyAnswers("GET", "/login");
    ASSERT_FALSE(login.empty());
    // The first request goes out without a login and is refused; the last one shows the repeat
    // that got through.
    EXPECT_EQ(login.front(), "407 to none");
    EXPECT_EQ(login.back(), "forwarded with right");

    // A backend request of the same run meets the same proxy: answered from the kept login.
    NetworkHttpClient client(credentials);
    const int status = testing::waitFor(
        client.post(crmEndpoint(QStringLiteral("/api/desktop/issue-reports")),
                    backendHeaders(QStringLiteral("no-such-token")), QByteArray("{}"), 15s));
    // Any HTTP status will do, as the token is made up; what matters is that an answer came back
    // through the proxy.
    EXPECT_GT(status, 0);
    EXPECT_THAT(proxyAnswers("POST", "/api/desktop/issue-reports"),
                ::testing::Contains("forwarded with right"));
    EXPECT_EQ(asked.size(), 1u) << "asked once for the page and the backend";
    EXPECT_EQ(formsShown, 1);
}

TEST_F(PageThroughProxy, CancelledLoginEndsInTheErrorPanel) {
    openView();
    whenFormShows([](ProxyLoginDialog& form) { answer(form, QString(), QString(), "cancelButton"); });
    ASSERT_TRUE(waitUntil([&] { return state->lastError().has_value(); }))
        << state->statusText().toStdString() << ", forms shown: " << formsShown;
    EXPECT_EQ(formsShown, 1);
    EXPECT_EQ(openForm(), nullptr);
    EXPECT_THAT(proxyAnswers("GET", "/login"), ::testing::Each("407 to none"));
}

// The login prompt answers at once, so a login given shows in the authenticator.
class EnginesProxyLogin : public PageThroughProxy {
protected:
    // Replaces the dialog prompt set by the base class. The coroutine returns without suspending,
    // so no event loop has to run before the login is there.
    void SetUp() override {
        PageThroughProxy::SetUp();
        credentials->setPrompt([this](QString host) -> QCoro::Task<std::optional<ProxyLogin>> {
            asked.push_back(host);
            co_return ProxyLogin{QLatin1String(kUser), QLatin1String(kPassword)};
        });
        installProxyLogin(page, credentials);
    }

    // As a member of the derived class it is destroyed before the base's credentials and platform.
    QWebEnginePage page;
};

struct EngineAskCase {
    const char* name;
    const char* url; // CRM stands for the CRM's origin, which goes through the proxy
    const char* proxyHost;
    bool given;
};

// GoogleTest picks this up to show the case by name instead of dumping its bytes.
void PrintTo(const EngineAskCase& row, std::ostream* out) {
    *out << row.name;
}

class EngineAsks : public EnginesProxyLogin, public ::testing::WithParamInterface<EngineAskCase> {};

// The engine names the host that asked; a login goes only to the proxy the settings give for
// that URL.
TEST_P(EngineAsks, GivesTheLoginOnlyToTheProxyOfTheUrl) {
    QString url = QLatin1String(GetParam().url);
    // Turns CRM/login into the full address under the overridden origin; the direct URL has no CRM
    // in it and stays as it is.
    url.replace(QLatin1String("CRM"), crmOrigin().toString());
    QAuthenticator authenticator;
    // Emitted by hand in place of the engine. The checks follow at once, so the handler must fill
    // the authenticator before the emit returns.
    Q_EMIT page.proxyAuthenticationRequired(QUrl(url), &authenticator,
                                            QLatin1String(GetParam().proxyHost));

    if (GetParam().given) {
        EXPECT_EQ(asked, std::vector<QString>{QLatin1String(GetParam().proxyHost)});
        EXPECT_EQ(authenticator.user(), QLatin1String(kUser));
    } else {
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(asked.empty()) << "asked for " << asked.front().toStdString();
        EXPECT_TRUE(authenticator.isNull()) << "given to " << GetParam().proxyHost;
    }
}

// One case per condition: only the first has both a proxied URL and the proxy's own host. The last
// names the right host, but its URL is exempt through no_proxy, so the login is withheld.
INSTANTIATE_TEST_SUITE_P(
    Hosts, EngineAsks,
    ::testing::Values(EngineAskCase{"TheProxyOfTheUrl", "CRM/login", "127.0.0.1", true},
                      EngineAskCase{"AnotherHost", "CRM/login", "proxy.elsewhere.test", false},
                      EngineAskCase{"NoName", "CRM/login", "", false},
                      EngineAskCase{"AUrlThatGoesDirect", "http://127.0.0.1:9/login", "127.0.0.1",
                                    false}),
    [](const auto& info) { return std::string(info.param.name); });

// The real engine loads a page from a server reached directly that answers 407.
TEST_F(EnginesProxyLogin, DirectServerAnswering407GetsNoLogin) {
    LoopbackServer direct;
    direct.answerWith(407, {{"Proxy-Authenticate", R"(Basic realm="office")"}});
    // Set up before the load so that a quick finish is not missed.
    QSignalSpy finished(&page, &QWebEnginePage::loadFinished);
    page.load(direct.url(QStringLiteral("/login")));
    ASSERT_TRUE(finished.wait(15000));

    EXPECT_TRUE(asked.empty()) << "asked for " << asked.front().toStdString();
    // Without at least one request the loop below would pass while checking nothing.
    ASSERT_GE(direct.requestCount(), 1u);
    for (const auto& request : direct.requests()) {
        EXPECT_THAT(request.values("Proxy-Authorization"), ::testing::IsEmpty());
    }
}

} // namespace
} // namespace mivo::testing

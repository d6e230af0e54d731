/*
 * Drives the real engine against the development server and checks what the shell made of each
 * page action: its log records, its state and what it handed to the launcher. Tests start either
 * on the login page or, through `SignedIn`, on the dashboard with the token already stored. A
 * click or script passes through the engine and the page's bridge before it shows up as a record,
 * so tests take counts beforehand and wait for them to grow. Where nothing may happen, they first
 * wait for a later event that proves the action was dealt with. The last tests kill the renderer,
 * rebuild the view on a disk profile and flood the bridge.
 */
#include "web_view_fixture.h"

#include "json_text.h"
#include "log_file_reading.h"
#include "shell_state_access.h"
#include "web_engine_start.h"
#include "page_call_gate.h"

#include <QWebEngineLoadingInfo>

#include <algorithm>
#include <chrono>

namespace mivo::testing {
namespace {

using Json = nlohmann::ordered_json;

TEST_F(WebViewTest, LoginPageLoadsWithTrackerAndProductUserAgent) {
    // The whole list is compared, so an extra record or a different order fails as well as a
    // missing one.
    EXPECT_EQ(recordedTypes(), (std::vector<std::string>{"navigation_start", "navigation_done",
                                                         "desktop_tracker_ready"}));
    EXPECT_EQ(recordsOfType("navigation_start").at(0)["url"], loginUrl().toString().toStdString());
    // The user agent is taken from what the server received, not from the setting given to the
    // view.
    const auto log = parseJsonText(server->control("/__control/request-log").toStdString());
    ASSERT_TRUE(log);
    // Without this flag a log holding no request for the login page would pass, as the loop would
    // check nothing.
    bool sawLogin = false;
    for (const auto& request : (*log)["requests"]) {
        if (request["path"] == "/login") {
            sawLogin = true;
            EXPECT_EQ(request["user_agent"], "MivoCRMDesktop/1.0");
        }
    }
    EXPECT_TRUE(sawLogin);
}

} // namespace
} // namespace mivo::testing

namespace mivo::testing {
namespace {

using Json = nlohmann::ordered_json;

// Starts each test after a completed sign-in. A fatal assertion in the base `SetUp` only returns
// from that function, so it is checked before `signIn` touches the page. The sign-in leaves
// records of its own, which is why the tests compare counts with an earlier value instead of with
// zero.
class SignedIn : public WebViewTest {
protected:
    void SetUp() override {
        WebViewTest::SetUp();
        if (!HasFatalFailure()) signIn();
    }
    // The front of the log is its newest record, the reverse of what `recordsOfType` returns. The
    // log must not be empty.
    Json lastRecord() const { return testing::activityLog(*state).front().json(); }
    // Runs a click and waits for the tracker's record of it to arrive.
    Json clickAndRecord(const QString& selector) {
        // Counted before the click, so a record that arrives quickly is not missed and an older
        // one is not taken for it.
        const auto before = recordsOfType("click").size();
        click(selector);
        EXPECT_TRUE(waitUntil([&] { return recordsOfType("click").size() > before; }, 5000))
            << selector.toStdString();
        const auto clicks = recordsOfType("click");
        // After a time-out there may be no click record at all, and `back()` on an empty vector is
        // undefined. An earlier click, if there is one, is returned then, with the failure already
        // recorded.
        return clicks.empty() ? Json() : clicks.back();
    }
    // Clicks a link the page does not follow and waits until it is settled: the engine
    // reported the end of the link's load, so the navigation was decided, and the shell
    // handled the click's record and every other message the page sent meanwhile.
    ::testing::AssertionResult clickUnfollowedLink(const QString& selector, const QString& href) {
        bool decided = false;
        // The handler writes to a local variable by reference, so the connection has to be cut
        // before this function returns, on failure too.
        const auto watch =
            QObject::connect(view->page(), &QWebEnginePage::loadingChanged, view.get(),
                             [&](const QWebEngineLoadingInfo& info) {
                                 // Whatever status follows the start counts as the end, failure
                                 // included, because a link handed elsewhere does not finish as a
                                 // page. Case is ignored as the engine may report the scheme in
                                 // another case than the caller gives.
                                 if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus &&
                                     info.url().toString().compare(href, Qt::CaseInsensitive) == 0)
                                     decided = true;
                             });
        const auto clicksBefore = recordsOfType("click").size();
        click(selector);
        const bool ended = waitUntil([&] { return decided; }, 5000);
        QObject::disconnect(watch);
        if (!ended)
            return ::testing::AssertionFailure()
                   << "the engine never ended the load of " << href.toStdString();
        if (!waitUntil([&] { return recordsOfType("click").size() > clicksBefore; }, 5000))
            return ::testing::AssertionFailure()
                   << "no click record for " << selector.toStdString();
        // Comes last because the bridge keeps its order: once this later message is answered, a
        // second record of the same click would already be in the log.
        if (!pageMessagesHandled())
            return ::testing::AssertionFailure() << "the page's messages were never answered";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(SignedIn, TokenFromTheDashboardGlobalIsStoredAndRecordedWithoutItsValue) {
    EXPECT_TRUE(testing::hasApiToken(*state));
    const auto sessions = recordsOfType("session");
    ASSERT_FALSE(sessions.empty());
    EXPECT_EQ(sessions.back()["status"], "token_detected");
    EXPECT_EQ(sessions.back()["url"], server->url("/crm/home").toString().toStdString());
    // Each record is searched as encoded text, so the token is found in whatever field, or nested
    // value, it might sit.
    for (const auto& record : testing::activityLog(*state)) {
        EXPECT_EQ(encodeJsonText(record.json()).find(kTestToken), std::string::npos);
    }
}

// Guards against the session record overtaking the tracker's ready record now that both come
// from one evaluation after the load.
TEST_F(SignedIn, TrackerReadyIsRecordedBeforeTheSession) {
    const auto types = recordedTypes();
    // Types come oldest first, so a reverse search finds the last load. `base()` of a reverse
    // iterator points one element further on: for navigation_done, desktop_tracker_ready, session
    // it yields the ready record, and `afterLoad` holds the final two.
    const auto lastDone = std::find(types.rbegin(), types.rend(), "navigation_done");
    ASSERT_NE(lastDone, types.rend());
    const std::vector<std::string> afterLoad(lastDone.base(), types.end());
    ASSERT_GE(afterLoad.size(), 2u) << ::testing::PrintToString(types);
    EXPECT_EQ(afterLoad[0], "desktop_tracker_ready");
    EXPECT_EQ(afterLoad[1], "session");
}

// One click target: `name` becomes the test's suffix, `selector` is what gets clicked, and `text`
// and `id` are what the record must hold.
struct ClickCase {
    const char* name;
    const char* selector;
    const char* text;
    const char* id;
};

class TrackerClicks : public SignedIn, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(TrackerClicks, RecordTextHrefAndId) {
    const Json record = clickAndRecord(GetParam().selector);
    EXPECT_EQ(record["type"], "click");
    EXPECT_EQ(record["text"], GetParam().text);
    EXPECT_EQ(record["href"], "");
    EXPECT_EQ(record["id"], GetParam().id);
    EXPECT_EQ(record["url"], server->url("/crm/home").toString().toStdString());
    EXPECT_TRUE(record["at"].get<std::string>().ends_with("Z")) << "the page's own UTC clock";
}

// The first row clicks the icon but expects the text and id of the button around it, so the
// tracker has to climb from the element hit to the control.
INSTANTIATE_TEST_SUITE_P(
    Targets, TrackerClicks,
    ::testing::Values(
        ClickCase{"IconInsideButton", "#save-lead-icon", "★ Save lead", "save-lead"},
        ClickCase{"SubmitInputValue", "#submit-follow-up", "Submit follow-up", "submit-follow-up"},
        ClickCase{"AriaLabelOnly", "#open-filters", "Open filters", "open-filters"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignedIn, LongLabelIsTrimmedAndCutTo120) {
    const Json record = clickAndRecord("#long-label");
    // The page computes the expected text from its own label, so the test holds no copy of it.
    const std::string expected =
        evaluate("document.querySelector('#long-label').innerText.trim().slice(0, 120)");
    // Shows that the label was long enough to be cut. `size()` counts UTF-8 bytes while `slice`
    // counts UTF-16 units, so the two agree at 120 only for ASCII text.
    ASSERT_EQ(expected.size(), 120u);
    EXPECT_EQ(record["text"], expected);
}

// A value or aria-label padded with spaces: the trim comes before the 120 cut, or fewer than
// 120 characters of the label would be sent.
TEST_F(SignedIn, PaddedValueAndAriaLabelAreTrimmedBeforeTheCut) {
    // Two hundred letters running A to Z over and over, so a cut that starts at the wrong place
    // shows up as different text. The expected part ends at index 119, and 119 % 26 = 15 makes
    // that a "P".
    std::string label;
    for (int i = 0; i < 200; ++i) label += static_cast<char>('A' + i % 26);
    for (const char* selector : {"#long-value", "#long-aria"}) {
        const Json record = clickAndRecord(QString::fromLatin1(selector));
        EXPECT_EQ(record["text"], label.substr(0, 120)) << selector;
    }
}

TEST_F(SignedIn, PlainTextSendsNothingAndSecondInstallAddsNoListener) {
    const auto readyBefore = recordsOfType("desktop_tracker_ready").size();
    const auto clicksBefore = recordsOfType("click").size();
    // The tracker is already in this page from its load; this runs the installation a second time
    // on the same document.
    testing::waitFor(state->injectTrackingScript());
    // Clicked before the button, so that a record of it would be in the log by the time the
    // button's record has arrived.
    click("#plain-text");
    clickAndRecord("#save-lead");
    // A second listener's copy of the click, or a record of the plain text, would come first.
    ASSERT_TRUE(pageMessagesHandled());
    EXPECT_EQ(recordsOfType("desktop_tracker_ready").size(), readyBefore);
    EXPECT_EQ(recordsOfType("click").size(), clicksBefore + 1) << "one click record for one click";
}

TEST_F(SignedIn, ScriptErrorsAndRejectionsAreRecorded) {
    click("#throw-error");
    click("#reject-promise");
    // The two errors reach the shell as separate messages, so both are awaited before either is
    // read.
    ASSERT_TRUE(waitUntil([&] {
        return !recordsOfType("js_error").empty() && !recordsOfType("promise_error").empty();
    }));
    const Json error = recordsOfType("js_error").back();
    EXPECT_NE(error["message"].get<std::string>().find("Deliberate test error"), std::string::npos);
    EXPECT_TRUE(error["line"].is_number_integer());
    EXPECT_NE(recordsOfType("promise_error").back()["message"].get<std::string>().find(
                  "Deliberate rejection"),
              std::string::npos);
}

// A link for another program. `url` is compared twice without regard to case, with the load the
// engine ends and with the address the launcher receives.
struct ExternalLinkCase {
    const char* name;
    const char* selector;
    const char* url;
};

class ExternalLinks : public SignedIn, public ::testing::WithParamInterface<ExternalLinkCase> {};

TEST_P(ExternalLinks, GoToTheLauncherOnceAndThePageStays) {
    const auto recordsBefore = testing::activityLog(*state).size();
    // Each `stateChanged` adds an entry, even when the status text is the same as before. An empty
    // list at the end therefore means that the header was never told to update, which a look at
    // the final status could not show.
    QStringList statuses;
    QObject::connect(state.get(), &DesktopCrmShellState::stateChanged, state.get(),
                     [&] { statuses << state->statusText(); });
    ASSERT_TRUE(clickUnfollowedLink(GetParam().selector, GetParam().url));
    // The end of the engine's load does not prove that the launcher has been called, so that is
    // awaited separately before the exact count is checked.
    ASSERT_TRUE(waitUntil([&] { return !platform.launcher->launched.empty(); }, 5000));
    ASSERT_EQ(platform.launcher->launched.size(), 1u);
    EXPECT_EQ(platform.launcher->launched[0].toString().toLower().toStdString(),
              QString(GetParam().url).toLower().toStdString());
    EXPECT_EQ(view->url(), server->url("/crm/home"));
    EXPECT_EQ(state->statusText(), "Ready");
    EXPECT_FALSE(state->lastError());
    EXPECT_TRUE(statuses.isEmpty()) << statuses.join(", ").toStdString();
    ASSERT_EQ(testing::activityLog(*state).size(), recordsBefore + 1) << "only the click is recorded: "
        << encodeJsonText(testing::activityLog(*state)[0].json()) << encodeJsonText(testing::activityLog(*state)[1].json());
    EXPECT_EQ(lastRecord()["type"], "click");
}

INSTANTIATE_TEST_SUITE_P(
    Links, ExternalLinks,
    ::testing::Values(ExternalLinkCase{"Tel", "#link-tel", "tel:+911234567890"},
                      ExternalLinkCase{"Mailto", "#link-mailto", "mailto:sales@example.com"},
                      ExternalLinkCase{"UpperCaseWhatsapp", "#link-whatsapp",
                                       "whatsapp:+911234567890"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignedIn, UnknownSchemeIsNeverHandedToTheSystem) {
    // Waiting until the link is decided and the page's messages are handled gives the empty
    // launcher list its meaning; checked straight after the click it would be empty in any case.
    ASSERT_TRUE(clickUnfollowedLink("#link-unknown-scheme", "ms-settings:display"));
    EXPECT_TRUE(platform.launcher->launched.empty());
    EXPECT_EQ(view->url(), server->url("/crm/home"));
    EXPECT_EQ(state->statusText(), "Ready") << state->statusText().toStdString();
}

TEST_F(SignedIn, NewWindowLoadsInPlace) {
    // The page asks for a new window, yet the waits and checks below look at the same view and
    // state, so the address has to load there.
    click("#open-window");
    ASSERT_TRUE(waitForReadyAt("/crm/leads"));
    EXPECT_EQ(view->url(), server->url("/crm/leads"));
    const auto starts = recordsOfType("navigation_start");
    EXPECT_EQ(starts.back()["url"], server->url("/crm/leads").toString().toStdString());
}

TEST_F(SignedIn, MetaTokenOnLeadsAndTheSameTokenRecordedAgain) {
    // Signing in has already recorded a session for this token. One more is expected from the
    // leads page, so a known token does not suppress the record.
    const auto sessionsBefore = recordsOfType("session").size();
    testing::waitFor(view->loadRequest(server->url("/crm/leads")));
    ASSERT_TRUE(waitForReadyAt("/crm/leads"));
    const auto sessions = recordsOfType("session");
    ASSERT_EQ(sessions.size(), sessionsBefore + 1);
    // A title outside ASCII also checks that the text comes through the page, the bridge and the
    // log with its encoding intact.
    EXPECT_EQ(sessions.back()["title"], "लीड सूची");
}

TEST_F(SignedIn, BlankTokenPageRecordsNoSession) {
    const auto sessionsBefore = recordsOfType("session").size();
    testing::waitFor(view->loadRequest(server->url("/crm/blank-token")));
    ASSERT_TRUE(waitForReadyAt("/crm/blank-token"));
    EXPECT_EQ(recordsOfType("session").size(), sessionsBefore);
    EXPECT_TRUE(testing::hasApiToken(*state)) << "the earlier token stays";
}

TEST_F(WebViewTest, TokenOfAnotherOriginIsNeverTaken) {
    QUrl foreign = server->url("/public/foreign-token");
    // Only the host name changes. The same server on the same port still answers, but to the
    // browser it is another origin. The test starts without signing in, so a token found
    // afterwards could only have come from this page.
    foreign.setHost("localhost");
    testing::waitFor(view->loadRequest(foreign));
    ASSERT_TRUE(waitForReadyAt("/public/foreign-token"));
    EXPECT_FALSE(testing::hasApiToken(*state));
    EXPECT_TRUE(recordsOfType("session").empty());
}

TEST_F(SignedIn, HandlerCallWithTextIsAnsweredAndNotRecorded) {
    const auto before = testing::activityLog(*state).size();
    click("#handler-text");
    // The element shows "none" until the handler's answer arrives, so any other text marks the end
    // of the call.
    ASSERT_TRUE(waitUntil([&] {
        return evaluate("document.querySelector('#handler-result').textContent") != "none";
    }));
    EXPECT_EQ(evaluate("document.querySelector('#handler-result').textContent"),
              R"({"ok":true})");
    EXPECT_EQ(testing::activityLog(*state).size(), before + 1) << "only the button's click";
}

struct PermissionCase {
    const char* name;
    bool crmOrigin;
    const char* expected;
};

class Permissions : public SignedIn, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(Permissions, CameraAndMicrophoneByOrigin) {
    // The sign-in has left the view on the CRM's origin, so only the other case has to navigate.
    // Browsers treat localhost as a secure context even over plain HTTP, so `mediaDevices` exists
    // there and the refusal comes from the permission decision.
    if (!GetParam().crmOrigin) {
        QUrl foreign = server->url("/public/foreign-token");
        foreign.setHost("localhost");
        testing::waitFor(view->loadRequest(foreign));
        ASSERT_TRUE(waitForReadyAt("/public/foreign-token"));
    }
    // The request settles later, so its result goes into a global that is polled below. The
    // closing 0 gives the script a plain value in place of the promise.
    evaluate("navigator.mediaDevices.getUserMedia({audio: true, video: true})"
             ".then(() => { window.__media = 'granted'; })"
             ".catch(e => { window.__media = 'error: ' + e.name; }); 0");
    ASSERT_TRUE(waitUntil([&] { return evaluate("window.__media || ''") != ""; }));
    EXPECT_EQ(evaluate("window.__media"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Origins, Permissions,
    ::testing::Values(PermissionCase{"CrmOriginGranted", true, "granted"},
                      PermissionCase{"OtherOriginDenied", false, "error: NotAllowedError"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebViewTest, MainFrameHttpErrorAndUnreachableServer) {
    testing::waitFor(view->loadRequest(server->url("/status/500")));
    ASSERT_TRUE(waitForReadyAt("/status/500"));
    // The server's error page is a document that did load, so the status becomes "Ready" at its
    // address while the error is kept beside it.
    EXPECT_EQ(state->lastError(), QString("Request failed with status 500."));
    testing::waitFor(view->loadRequest(QUrl("http://127.0.0.1:9/")));
    // The previous load already left "Ready" and an error behind, so those two alone would hold at
    // once. Excluding the text "500" makes this wait for the second load's error.
    ASSERT_TRUE(waitUntil([&] { return state->statusText() == "Ready" && state->lastError() &&
                                       !state->lastError()->contains("500"); }));
    const auto errors = recordsOfType("page_error");
    ASSERT_EQ(errors.size(), 1u) << "one for the failed load, none for the server's error page";
    EXPECT_EQ(errors.front()["url"], "http://127.0.0.1:9/");
}

TEST_F(SignedIn, BrokenSubResourcesNeverReachTheController) {
    testing::waitFor(view->loadRequest(server->url("/crm/broken-resources")));
    ASSERT_TRUE(waitForReadyAt("/crm/broken-resources"));
    // Reaching "Ready" at the right path is not enough here: the 500 page above does that with an
    // error set. The error and the records are therefore checked on their own.
    EXPECT_FALSE(state->lastError());
    EXPECT_TRUE(recordsOfType("page_error").empty());
}

} // namespace
} // namespace mivo::testing

#include <csignal>

namespace mivo::testing {
namespace {

TEST_F(SignedIn, RendererThatDiesIsReloadedAndAgainAfterThePageCameBack) {
    // The second round shows that one recovery does not use up the next. The process id is read
    // anew each time, because the reload brings a new renderer.
    for (int death = 1; death <= 2; ++death) {
        SCOPED_TRACE(death);
        const qint64 pid = view->page()->renderProcessPid();
        // `kill` with 0 would signal the test's whole process group, and a negative number another
        // group or every process it may reach.
        ASSERT_GT(pid, 0);
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        ASSERT_TRUE(waitUntil([&] { return recordsOfType("page_error").size() == std::size_t(death); }));
        // The status may still read "Ready" from before the loss, so a changed process id is
        // required as well.
        ASSERT_TRUE(waitUntil([&] {
            return view->page()->renderProcessPid() != pid && state->statusText() == "Ready";
        })) << state->statusText().toStdString() << " " << ::testing::PrintToString(recordedTypes());
        EXPECT_EQ(QUrl(state->currentUrl()).path(), "/crm/home");
        EXPECT_FALSE(state->lastError()) << "the panel instead of the page";
        // Counted again after the recovery, since the reload itself could have added another
        // record.
        EXPECT_EQ(recordsOfType("page_error").size(), std::size_t(death))
            << "one for each loss: " << ::testing::PrintToString(recordedTypes());
    }
}

TEST_F(WebViewTest, SignInSurvivesARestartOfTheProgram) {
    QTemporaryDir storage;
    const std::filesystem::path folder = storage.path().toStdString();
    // The view goes before the state it refers to is replaced. The new pair keeps its profile in
    // `folder`, unlike the one `SetUp` made without a folder.
    view.reset();
    state = std::make_unique<DesktopCrmShellState>(platform.facilities());
    view = std::make_unique<CrmWebView>(*state, prepareWebEngine(folder),
                                        webViewUserAgent(state->packageInfo()));
    view->resize(1200, 900);
    view->show();
    ASSERT_TRUE(waitForReadyAt("/login"));
    signIn();
    view.reset();
    // A program that has ended has its cookies on disk; in one process the engine writes them
    // a moment after the profile goes, and a profile made before would read none.
    const auto cookies = folder / "webview" / "storage" / "Cookies";
    // The raw bytes of the cookie file are searched for the cookie's name, so this depends neither
    // on a fixed delay nor on reading the file as a database.
    ASSERT_TRUE(waitUntil([&] {
        return testing::readWholeFile(cookies).find("mivo_session") != std::string::npos;
    })) << "the session cookie never reached the disk";
    state = std::make_unique<DesktopCrmShellState>(platform.facilities());
    // A new state and a new view on the same folder: what they share with the first pair is what
    // reached the disk.
    view = std::make_unique<CrmWebView>(*state, prepareWebEngine(folder),
                                        webViewUserAgent(state->packageInfo()));
    view->resize(1200, 900);
    view->show();
    ASSERT_TRUE(waitForReadyAt("/")) << "a signed-in user may be sent on from the login page";
    // No sign-in takes place in this second run, so the dashboard can open only with the stored
    // cookie.
    testing::waitFor(view->loadRequest(server->url("/crm/home")));
    ASSERT_TRUE(waitForReadyAt("/crm/home")) << "the session cookie was kept";
    EXPECT_TRUE(std::filesystem::exists(folder / "webview"));
}

} // namespace
} // namespace mivo::testing

namespace mivo::testing {
namespace {

// Fault guarded against: a page script that called the channel's transport directly, past
// window.host_webview, wrote 5,000 records in one burst, took the program past 1.9 GB with
// 10 MiB calls, made up the count of what was given up, and pushed the CRM's own records out
// of what a report sends.
TEST_F(SignedIn, HostilePageIsHeldToTheProgramsBoundsAndEveryRefusalIsCounted) {
    // `typeof` gives "undefined" for a name that does not exist, where reading the name itself
    // would throw.
    EXPECT_EQ(evaluate("typeof qt"), "undefined") << "the transport is out of the page's reach";
    EXPECT_EQ(evaluate("typeof QWebChannel"), "undefined");

    // Answers are sorted by their exact text: `{"ok":true}` is admitted, `null` is refused, and
    // the rest is other. `deep` nests 2,000 objects and `huge` carries 10 << 20 = 10,485,760
    // characters. Both go through `__call` and are tallied; the event made by hand goes past it
    // and is not.
    evaluate(R"(
        window.__answers = {ok: 0, refused: 0, other: 0};
        window.__count = answer => {
            const text = JSON.stringify(answer);
            window.__answers[text === '{"ok":true}' ? 'ok' : text === 'null' ? 'refused' : 'other']++;
        };
        window.__call = message => window.host_webview.callHandler('mivoCrmDesktopEvent', message)
            .then(window.__count);
        let deep = {};
        for (let i = 0; i < 2000; i++) deep = {d: deep};
        __call({type: 'deep', v: deep});
        __call({type: 'huge', v: 'x'.repeat(10 << 20)});
        // A call event made by hand is a call like any other: its own count is no count.
        document.dispatchEvent(new CustomEvent('mivo-host-webview-call', {detail: {
            id: 1e9, name: 'mivoCrmDesktopEvent', text: '[{"type":"forged"}]', dropped: 123456}}));
        0)");
    ASSERT_TRUE(pageMessagesHandled());
    EXPECT_TRUE(recordsOfType("huge").empty());
    EXPECT_TRUE(recordsOfType("deep").empty()) << "nesting past the limit is not taken apart";
    // The event made by hand is admitted as an ordinary call and leaves one record. Its `dropped`
    // number must not show up in the totals compared below.
    EXPECT_EQ(recordsOfType("forged").size(), 1u);

    const auto began = std::chrono::steady_clock::now();
    evaluate("for (let i = 0; i < 3000; i++) __call({type: 'flood', n: i}); 0");
    // 3,002 is the flood of 3,000 plus the deep and huge calls. The tally lives in the page, so
    // each poll is itself a script evaluation.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto answers = evaluate("window.__answers");
            return answers["ok"].get<int>() + answers["refused"].get<int>() +
                       answers["other"].get<int>() == 3002;
        },
        60000));
    // Measured after the last answer was seen, so it is never shorter than the flood took, and the
    // limit derived from it is not too tight.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const auto answers = evaluate("window.__answers");
    EXPECT_EQ(answers["other"], 0);

    // Every refused call is counted by the program, once, and nothing else is.
    const int refused = answers["refused"].get<int>();
    std::int64_t counted = 0;
    ASSERT_TRUE(waitUntil([&] {
        // The log may have grown between polls, so the sum starts from zero each time; carrying it
        // over would count earlier records twice.
        counted = 0;
        for (const auto& record : recordsOfType("page_messages_dropped")) {
            counted += record["count"].get<std::int64_t>();
        }
        return counted >= refused;
    }));
    // The wait above ends as soon as the sum is high enough. This pause lets a late record arrive,
    // so that counting too much fails the equality as well.
    QTest::qWait(1500);
    counted = 0;
    for (const auto& record : recordsOfType("page_messages_dropped")) {
        counted += record["count"].get<std::int64_t>();
    }
    EXPECT_EQ(counted, refused);
    // At most the initial burst plus the steady rate over the measured time may be admitted; the
    // extra 1 allows for rounding at the edge.
    EXPECT_LE(answers["ok"].get<double>(), kPageCallBurst + kPageCallsPerSecond * seconds + 1)
        << "admitted in " << seconds << " s";
    // Shows that the flood really met the limit: with no other answers, more than 2,000 refusals
    // out of 3,002 leave at most 1,001 admitted.
    EXPECT_GT(refused, 2000);

    const ActivityLog& log = state->activityLog();
    EXPECT_LE(log.bytes(), kActivityLogByteLimit);
    // What a report sends still holds the sign-in that came before the flood.
    const auto reported = log.newest(80);
    EXPECT_TRUE(std::any_of(reported.begin(), reported.end(),
                            [](const ActivityEvent& r) { return r.type() == "session"; }));
}

} // namespace
} // namespace mivo::testing

/*
 * Holds one development server for a whole suite and gives each test a fresh shell state and web
 * view on it. A test's page is driven from outside, by scripts and mouse events on the real view,
 * and its outcome is read from the state and its activity log. All waiting goes through one
 * polling loop that keeps the Qt event loop turning, since page loads, script results and records
 * arrive as events. The view refers to the state, so the state is made first and destroyed last.
 */
#include "web_view_fixture.h"

#include "notification_service.h"
#include "page_bridge.h"
#include "shell_state_access.h"
#include "test_crm_origin.h"
#include "web_engine_start.h"

#include <QTimer>

#include <QElapsedTimer>

namespace mivo::testing {

void WebViewTest::SetUpTestSuite() {
    server = std::make_unique<DevServerProcess>(QString::fromLatin1(kTestToken));
    if (server->running()) {
        overrideCrmOrigin(server->origin());
    }
}

void WebViewTest::TearDownTestSuite() {
    server.reset();
}

void WebViewTest::SetUp() {
    ASSERT_TRUE(server && server->running()) << "the stand-in CRM server did not start";
    // The server outlives a single test, so what an earlier test left in it is cleared before the
    // new view loads anything.
    server->control("/__control/reset", "");
    state = std::make_unique<DesktopCrmShellState>(facilities());
    view = std::make_unique<CrmWebView>(
        *state, prepareWebEngine(std::nullopt), webViewUserAgent(state->packageInfo()),
        WebViewServices{nullptr, std::make_shared<NotificationService>(), windowManager()},
        viewWindow());
    // Without a parent from `viewWindow()` this is the view itself. With one, the window takes the
    // view's size so that points computed by `click` lie inside it.
    QWidget* window = view->window();
    view->resize(1200, 900);
    window->resize(view->size());
    view->show();
    window->show();
    ASSERT_TRUE(waitForReadyAt("/login"))
        << state->statusText().toStdString() << " progress " << state->progress() << " records "
        << ::testing::PrintToString(recordedTypes());
}

void WebViewTest::TearDown() {
    state->detachScreen();
    view.reset();
    state.reset();
}

// The condition is tested before the clock, so one that already holds returns without running any
// events, and one that turns true during the last pause still counts.
bool WebViewTest::waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QTest::qWait(10);
    }
    return true;
}

// Only the path is compared, by its start: "/" accepts any page, and host and query play no part.
// A state that is already "Ready" on a matching path satisfies it at once.
bool WebViewTest::waitForReadyAt(const QString& pathPrefix, int timeoutMs) {
    return waitUntil(
        [&] {
            return state->statusText() == "Ready" &&
                   QUrl(state->currentUrl()).path().startsWith(pathPrefix);
        },
        timeoutMs);
}

nlohmann::ordered_json WebViewTest::evaluate(const QString& script) {
    return mivo::testing::waitFor(view->evaluateScript(script));
}

bool WebViewTest::pageMessagesHandled(int timeoutMs) {
    // Text, not a map: answered but never recorded.
    evaluate(QStringLiteral("window.__mivoHandled = false;"
                            " window.host_webview.callHandler('%1', 'handled?')"
                            ".then(() => { window.__mivoHandled = true; }); 0")
                 .arg(QLatin1String(kPageEventHandlerName)));
    // The promise settles after the first script has returned, so its outcome is left in a page
    // global and polled here. If the document is replaced meanwhile, the global goes with it and
    // the wait times out.
    return waitUntil([&] { return evaluate(QStringLiteral("window.__mivoHandled")) == true; },
                     timeoutMs);
}

void WebViewTest::click(const QString& selector) {
    // Dumping the selector as JSON yields a quoted JavaScript string, so quotes inside it cannot
    // break the script. The rectangle is read after scrolling, relative to the viewport: left 100
    // and width 50 give x = 125.
    const auto rect = evaluate(
        QStringLiteral(
            "(() => { const e = document.querySelector(%1); e.scrollIntoView({block: 'center'});"
            " const r = e.getBoundingClientRect();"
            " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
            .arg(QString::fromStdString(nlohmann::json(selector.toStdString()).dump())));
    // A selector that matches nothing makes the script throw, which leaves no array. The assertion
    // ends only this helper; the calling test runs on with the failure recorded.
    ASSERT_TRUE(rect.is_array()) << "no element " << selector.toStdString();
    const QPoint point(static_cast<int>(rect[0].get<double>()),
                       static_cast<int>(rect[1].get<double>()));
    // The engine takes input in a child widget, which the view names as its focus proxy.
    QWidget* target = view->focusProxy() ? view->focusProxy() : view.get();
    QTest::mouseClick(target, Qt::LeftButton, {}, point);
}

void WebViewTest::signIn() {
    evaluate(QStringLiteral("document.querySelector('#user').value = 'asha';"
                            "document.querySelector('#password').value = 'secret';"));
    click(QStringLiteral("#sign-in"));
    ASSERT_TRUE(waitForReadyAt("/crm/home")) << state->statusText().toStdString();
}

void WebViewTest::whenSaveDialogShows(std::function<void(QFileDialog&)> act) {
    auto* poll = new QTimer(view.get());
    // The timer belongs to the view and keeps running, so later dialogs are answered too.
    QObject::connect(poll, &QTimer::timeout, poll, [this, act = std::move(act)] {
        // The view may be going: its destructor awaits the downloads' ends with the event
        // loop running, and the fixture's pointer to it is already empty then.
        if (!view) {
            return;
        }
        for (QFileDialog* dialog : view->findChildren<QFileDialog*>()) {
            if (dialog->isVisible() && !dialog->property("answered").toBool()) {
                // Marked before `act` runs: a dialog still visible at the next tick, 20 ms later,
                // would otherwise be answered twice.
                dialog->setProperty("answered", true);
                act(*dialog);
            }
        }
    });
    poll->start(20);
}

std::vector<std::string> WebViewTest::recordedTypes() const {
    std::vector<std::string> types;
    // The log keeps its newest record in front. Walking it backwards gives the oldest first, so
    // callers find the latest at `back()`.
    for (auto it = testing::activityLog(*state).rbegin(); it != testing::activityLog(*state).rend(); ++it) {
        types.push_back(it->type());
    }
    return types;
}

std::vector<nlohmann::ordered_json> WebViewTest::recordsOfType(const std::string& type) const {
    std::vector<nlohmann::ordered_json> records;
    for (auto it = testing::activityLog(*state).rbegin(); it != testing::activityLog(*state).rend(); ++it) {
        if (it->type() == type)
            records.push_back(it->json());
    }
    return records;
}

} // namespace mivo::testing

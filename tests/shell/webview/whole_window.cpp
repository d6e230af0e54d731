/*
 * Builds the whole application on fake platform facilities, points its web view at a local server
 * and lets tests wait for pages and run scripts in them. The suite owns one server; each test gets
 * a new window, which must reach its start page before the test body runs.
 */
#include "whole_window.h"

#include "test_crm_origin.h"
#include "web_engine_start.h"

#include <QElapsedTimer>
#include <QTest>
#include <QVBoxLayout>

namespace mivo::testing {

WholeWindow::WholeWindow(const DevServerProcess& server, const QString& path, QWidget* host) {
    m_platform.version->answer =
        AppVersionInfo{"Mivo CRM Desktop", "MivoCRM", "1.0.32", "33", ""};
    m_app = std::make_unique<MivoCrmDesktopApp>(
        m_platform.facilities(), [this, &server, path](DesktopCrmShellState& state) {
            state.openLink(server.url(path).toString());
            m_view = new CrmWebView(state, prepareWebEngine(std::nullopt),
                                    webViewUserAgent(state.packageInfo()));
            return m_view.data();
        },
        host);
    QWidget* window = host ? host : m_app.get();
    if (host) {
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        // This makes the root a child of the host while m_app still owns it, so the WholeWindow
        // must be destroyed before the host.
        layout->addWidget(m_app.get());
    }
    window->resize(1280, 820);
    window->show();
}

WholeWindow::~WholeWindow() {
    m_app.reset();
}

bool WholeWindow::waitForReadyAt(const QString& path, int timeoutMs) const {
    return waitUntil(
        [&] {
            // Ready alone could still describe the page before a navigation; a query or fragment
            // in the address is ignored.
            return state().statusText() == "Ready" && QUrl(state().currentUrl()).path() == path;
        },
        timeoutMs);
}

nlohmann::ordered_json WholeWindow::evaluate(const QString& script) const {
    return mivo::testing::waitFor(m_view->evaluateScript(script));
}

void WholeWindowTest::SetUpTestSuite() {
    server = std::make_unique<DevServerProcess>(QStringLiteral("whole-window-token-2b7e"));
    if (server->running()) {
        overrideCrmOrigin(server->origin());
    }
}

void WholeWindowTest::TearDownTestSuite() {
    server.reset();
}

void WholeWindowTest::SetUp() {
    ASSERT_TRUE(server && server->running()) << "the stand-in CRM server did not start";
    window = std::make_unique<WholeWindow>(*server, m_startPath);
    ASSERT_TRUE(window->waitForReadyAt(m_startPath)) << window->state().statusText().toStdString();
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        // The condition is tested before the clock, so one that already holds succeeds even with a
        // time-out of 0.
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QTest::qWait(10);
    }
    return true;
}

} // namespace mivo::testing

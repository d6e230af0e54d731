#pragma once

#include "crm_web_view.h"
#include "desktop_crm_shell_state.h"
#include "devserver_process.h"
#include "fakes.h"
#include "mivo_crm_desktop_app.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace mivo::testing {

// The application root with the real web view on the stand-in server, as the program
// shows it: header, page, error panel, messages, report form and find bar.
class WholeWindow {
public:
    // Starts from the page at `path` of the server; the server must be running. The root is
    // a window of its own, or fills `host` as it fills the engine's window in the program.
    WholeWindow(const DevServerProcess& server, const QString& path, QWidget* host = nullptr);
    ~WholeWindow();

    MivoCrmDesktopApp& app() const { return *m_app; }
    DesktopCrmShellState& state() const { return m_app->state(); }
    CrmWebView& view() const { return *m_view; }

    // "Ready" with the page at `path` on screen.
    bool waitForReadyAt(const QString& path, int timeoutMs = 20000) const;
    nlohmann::ordered_json evaluate(const QString& script) const;

private:
    FakePlatform m_platform;
    std::unique_ptr<MivoCrmDesktopApp> m_app;
    QPointer<CrmWebView> m_view;
};

// A test on the whole window, which starts at `startPath` of one stand-in server per suite.
class WholeWindowTest : public ::testing::Test {
protected:
    explicit WholeWindowTest(QString startPath) : m_startPath(std::move(startPath)) {}
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override { window.reset(); }

    static inline std::unique_ptr<DevServerProcess> server;
    std::unique_ptr<WholeWindow> window;

private:
    QString m_startPath;
};

// Runs the event loop until the condition holds; false after the time-out.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 15000);

} // namespace mivo::testing

#pragma once

#include "crm_settings.h"
#include "crm_web_view.h"
#include "desktop_crm_shell_state.h"
#include "devserver_process.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QTest>

namespace mivo::testing {

inline constexpr char kTestToken[] = "test-token-4f1c9a7e2b";

// A real web view on the stand-in server, driven as a person would: loads, clicks, typing.
class WebViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;
    // What the controller is made with; the fakes unless a suite brings real ones.
    virtual Facilities facilities() { return platform.facilities(); }
    // The window a suite puts the view in, and that window's manager; by default the view is
    // a window of its own that nothing brings forward.
    virtual QWidget* viewWindow() { return nullptr; }
    virtual std::shared_ptr<WindowManager> windowManager() { return nullptr; }

    // Waits, running the event loop, until the condition holds; false after the time-out.
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 15000);
    // Waits for the next "Ready" after the status has left it.
    bool waitForReadyAt(const QString& pathPrefix, int timeoutMs = 15000);
    nlohmann::ordered_json evaluate(const QString& script);
    // Sends a message through the page's bridge and waits for its answer. The bridge keeps
    // the order, so every message the page sent before has then been handled by the shell.
    bool pageMessagesHandled(int timeoutMs = 15000);
    // A left click with the real pointer at the middle of the element.
    void click(const QString& selector);
    void signIn();
    // The save dialog of a download runs its own event loop while the engine waits for the
    // choice: `act` answers each one from a timer once it shows.
    void whenSaveDialogShows(std::function<void(QFileDialog&)> act);

    std::vector<std::string> recordedTypes() const;
    std::vector<nlohmann::ordered_json> recordsOfType(const std::string& type) const;

    static inline std::unique_ptr<DevServerProcess> server;
    FakePlatform platform;
    std::unique_ptr<DesktopCrmShellState> state;
    std::unique_ptr<CrmWebView> view;
};

} // namespace mivo::testing

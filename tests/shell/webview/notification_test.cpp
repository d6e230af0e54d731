// Page notifications on a real session bus, shown by a notification service of the test's own.
#include "qt_window_manager.h"
#include "web_view_fixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cstdlib>

namespace mivo::testing {
namespace {

// Follows a notification from a page's script over D-Bus to a service and back. The suite starts a
// session bus of its own and puts its address in the environment; each test then starts the
// service as a child process, which reports the calls it gets as lines of JSON and takes commands
// such as a click on its input. The tests press buttons in the page, look for the matching line
// and read the page's own counters to see what came back. The bus has to run before the service,
// and the service before a page notifies.
constexpr int kWaitMs = 15000;

// The notification service as a child process: what it received, and clicks sent back.
class NotificationService {
public:
    NotificationService() {
        // The child's error output goes to the test's own, which leaves its standard output to the
        // JSON lines alone.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(MIVO_NOTIFICATION_SERVICE_PATH), {});
        // A started process need not be on the bus yet, so its own "ready" line is awaited as
        // well. If it never starts, the second wait is skipped.
        m_ready = m_process.waitForStarted(kWaitMs) &&
                  waitForLine([](const QJsonObject& line) { return line.contains("ready"); });
    }
    ~NotificationService() { stop(); }

    bool ready() const { return m_ready; }

    // May be called again after the process has ended, as the destructor does after a test's own
    // stop. Closing the input lets the child finish by itself; it is killed if it has not done so
    // within kWaitMs, and the last wait collects it.
    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(kWaitMs))
            m_process.kill();
        m_process.waitForFinished(kWaitMs);
    }

    void send(const QString& command) {
        // The newline ends the command, as the two sides talk in lines.
        m_process.write((command + "\n").toUtf8());
        m_process.waitForBytesWritten(kWaitMs);
    }

    // Reads lines until one matches; the event loop keeps running for the web view.
    bool waitForLine(const std::function<bool(const QJsonObject&)>& matches) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kWaitMs) {
            // All lines kept so far are searched on each round, so one that came before this call
            // matches at once. A test that waits for a second notification therefore needs
            // something that tells it from the first, such as another summary.
            for (const auto& line : m_lines) {
                if (matches(line))
                    return true;
            }
            readLines();
            QTest::qWait(10);
        }
        return false;
    }

    // Gives the calls that have arrived by now, without waiting. A test that expects none has to
    // let time pass first.
    std::vector<QJsonObject> calls(const QString& name) {
        readLines();
        std::vector<QJsonObject> found;
        for (const auto& line : m_lines) {
            if (line.value("call").toString() == name)
                found.push_back(line);
        }
        return found;
    }

private:
    void readLines() {
        // canReadLine() is true only for a whole line, so half a line stays in the process's
        // buffer until the rest arrives. A line that is not JSON becomes an empty object, which
        // none of the searches match.
        while (m_process.canReadLine()) {
            m_lines.push_back(QJsonDocument::fromJson(m_process.readLine()).object());
        }
    }

    QProcess m_process;
    std::vector<QJsonObject> m_lines;
    bool m_ready = false;
};

class Notifications : public WebViewTest {
protected:
    static void SetUpTestSuite() {
        WebViewTest::SetUpTestSuite();
        // A session bus of the suite's own, before anything in the process reaches for one.
        bus = std::make_unique<QProcess>();
        // --nofork keeps the daemon itself as this child, so that kill() reaches it, and
        // --print-address makes it write the address that is read below.
        bus->start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address")});
        if (bus->waitForStarted(kWaitMs) && bus->waitForReadyRead(kWaitMs)) {
            // The address comes with a line end, which would spoil it. The final 1 replaces the
            // address of a bus the desktop may already have set.
            setenv("DBUS_SESSION_BUS_ADDRESS", bus->readLine().trimmed().constData(), 1);
        }
    }
    static void TearDownTestSuite() {
        if (bus) {
            bus->kill();
            bus->waitForFinished(kWaitMs);
            bus.reset();
        }
        WebViewTest::TearDownTestSuite();
    }

    void SetUp() override {
        // Checked for each test, since the suite's setup only skips the address when the daemon
        // does not start.
        ASSERT_TRUE(bus && bus->state() == QProcess::Running) << "no dbus-daemon";
        WebViewTest::SetUp();
        if (HasFatalFailure())
            return;
        service = std::make_unique<NotificationService>();
        ASSERT_TRUE(service->ready()) << "the notification service did not start";
    }

    // The window goes last: the view sits inside it, and a widget deletes its children, so the
    // fixture must be done with the view first.
    void TearDown() override {
        service.reset();
        WebViewTest::TearDown();
        window.reset();
    }

    QWidget* viewWindow() override { return window.get(); }
    // Works on the same window the view is in, so a test can see that window come forward.
    std::shared_ptr<WindowManager> windowManager() override {
        return std::make_shared<QtWindowManager>(window.get());
    }

    void open(const QUrl& url) {
        testing::waitFor(view->loadRequest(url));
        ASSERT_TRUE(waitForReadyAt(url.path())) << state->statusText().toStdString();
    }

    QString pageText(const char* id) {
        return QString::fromStdString(
            evaluate(QStringLiteral("document.getElementById('%1').textContent").arg(id))
                .get<std::string>());
    }

    // On a time-out this records a failure and returns an empty object, so the caller carries on
    // with default values such as an id of 0.
    QJsonObject waitForNotify(const QString& summary) {
        QJsonObject found;
        EXPECT_TRUE(service->waitForLine([&](const QJsonObject& line) {
            if (line.value("call") != "Notify" || line.value("summary") != summary)
                return false;
            found = line;
            return true;
        })) << "no notification "
            << summary.toStdString();
        return found;
    }

    // One bus for the whole suite, since the environment variable that names it belongs to the
    // whole process.
    static inline std::unique_ptr<QProcess> bus;
    std::unique_ptr<NotificationService> service;
    // The program's window with the view in it, as the window manager sees it.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
};

TEST_F(Notifications, CrmPageNotificationShowsWithItsIconAndAClickComesBack) {
    open(server->url("/public/notifications"));
    click("#notify");
    const QJsonObject shown = waitForNotify("New lead assigned");
    EXPECT_EQ(shown.value("body").toString().toStdString(), "Rohan Mehta, Pune: call back today");
    EXPECT_EQ(shown.value("app_name").toString().toStdString(), "Mivo CRM");
    // An id of 0 asks for a new notification instead of taking the place of an earlier one.
    EXPECT_EQ(shown.value("replaces_id").toInt(), 0);
    EXPECT_TRUE(shown.value("actions").toArray().contains("default")) << "a click would do nothing";
    const QJsonObject image = shown.value("image").toObject();
    EXPECT_EQ(image.value("width").toInt(), 48);
    EXPECT_EQ(image.value("height").toInt(), 48);
    // Red, green, blue and alpha of the middle pixel: 27, 127, 75 and fully opaque.
    EXPECT_EQ(image.value("centre").toArray(), (QJsonArray{0x1b, 0x7f, 0x4b, 255}))
        << "not the page's green icon";
    EXPECT_TRUE(waitUntil([&] { return pageText("shown") == "1"; })) << "the page saw no show";

    // Minimised first, so that coming forward is a change the test can see.
    window->showMinimized();
    ASSERT_TRUE(waitUntil([&] { return window->isMinimized(); }));
    service->send(QStringLiteral("click %1").arg(shown.value("id").toInt()));
    EXPECT_TRUE(waitUntil([&] { return pageText("clicked") == "New lead assigned"; }))
        << "the page's onclick did not run: " << pageText("clicked").toStdString();
    EXPECT_TRUE(waitUntil([&] { return !window->isMinimized() && window->isActiveWindow(); }))
        << "the window did not come forward";
}

TEST_F(Notifications, SameTagTakesThePlaceOfTheEarlierOneAndACloseLeavesTheScreen) {
    open(server->url("/public/notifications"));
    click("#notify");
    const int first = waitForNotify("New lead assigned").value("id").toInt();
    click("#notify-update");
    const QJsonObject update = waitForNotify("Lead updated");
    EXPECT_EQ(update.value("replaces_id").toInt(), first);
    // Looked at before the page closes anything, as the close below sends this very call.
    EXPECT_TRUE(service->calls("CloseNotification").empty())
        << "the earlier one was closed, not replaced";

    click("#close-last");
    // The replacement kept the id of the notification it replaced, so closing the later one names
    // `first`.
    EXPECT_TRUE(service->waitForLine([&](const QJsonObject& line) {
        return line.value("call") == "CloseNotification" && line.value("id").toInt() == first;
    })) << "the page's close did not reach the desktop";
}

TEST_F(Notifications, BodyTextIsNeverTakenAsMarkup) {
    open(server->url("/public/notifications"));
    click("#notify-plain");
    const QJsonObject shown = waitForNotify("Task due");
    // Notification bodies may carry simple markup, so the page's text has to arrive escaped: its <
    // as &lt; and its & as &amp;. Unescaped, the <b> could turn the name bold instead of being
    // shown.
    EXPECT_EQ(shown.value("body").toString().toStdString(),
              "Call &lt;b&gt;आशा&lt;/b&gt; &amp; note it");
    EXPECT_FALSE(shown.contains("image")) << "an icon where the page gave none";
}

TEST_F(Notifications, PagesOfOtherOriginsAreDeniedAndShowNothing) {
    QUrl foreign = server->url("/public/notifications");
    // The same page from the same server and port; the host name alone makes it another origin.
    foreign.setHost(QStringLiteral("localhost"));
    open(foreign);
    click("#notify");
    ASSERT_TRUE(waitUntil([&] { return pageText("permission") == "denied"; }))
        << pageText("permission").toStdString();
    // Gives a wrongly sent notification time to arrive, as calls() does not wait.
    QTest::qWait(300);
    EXPECT_TRUE(service->calls("Notify").empty());
}

TEST_F(Notifications, WithoutAServiceNothingShowsAndLaterOnesStillDo) {
    service->stop();
    open(server->url("/public/notifications"));
    click("#notify");
    ASSERT_TRUE(waitUntil([&] { return pageText("permission") == "granted"; }));
    QTest::qWait(300);
    // Permission is granted without a service, but the page is not told that anything was shown.
    EXPECT_EQ(pageText("shown").toStdString(), "0");

    // The new service joins the same bus, and the page is not loaded again, so this shows that one
    // failed attempt does not stop later ones.
    service = std::make_unique<NotificationService>();
    ASSERT_TRUE(service->ready());
    click("#notify-plain");
    waitForNotify("Task due");
    // The count is 1, not 2: the notification sent while no service ran is not shown late.
    EXPECT_TRUE(waitUntil([&] { return pageText("shown") == "1"; }));
}

} // namespace
} // namespace mivo::testing

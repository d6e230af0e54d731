// The start after a run that did not end cleanly, on screen: the message, and its "Report
// Issue" opening the report form about it.
#include "desktop_crm_shell_state.h"
#include "fakes.h"
#include "local_timestamp.h"
#include "log_file_appender.h"
#include "mivo_crm_desktop_app.h"
#include "report_dialog.h"
#include "screen_fixture.h"
#include "screenshot_folder.h"
#include "snack_bar.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace mivo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A fixed moment, 2025-03-04 09:05:07.042318 UTC, so that the text made from it is the same on
// each run within one time zone.
const auto kStartedAt = std::chrono::system_clock::time_point(1741079107042318us);

// Sets up the folder an earlier run would leave, builds the app on it and gives access to the bar
// and the report form. Each test calls start() itself, because the previous end and the log text
// differ and must be known before the app is built.
class UncleanEndStart : public ::testing::Test {
protected:
    // The last run's log file holds `logText`; the start is told of `end`, as the module's
    // entry does, before the web view exists.
    // `clearedCaches`: the start followed a crash loop and cleared these.
    void start(const PreviousRun& end, const std::string& logText,
               const std::optional<std::vector<std::string>>& clearedCaches = {}) {
        // Version, folder and log file have to be in place before the app exists, so that nothing
        // it does while starting can miss them.
        platform.version->answer = testing::kShippedVersion;
        platform.directories->folder = fs::path(m_temp.path().toStdString());
        const fs::path logs = *platform.directories->folder / kLogFolderName;
        fs::create_directories(logs);
        // An empty text leaves no log file at all, which is a different start from one with an
        // empty file.
        if (!logText.empty()) {
            std::ofstream(logs / kLogFileName) << logText;
        }
        // Both arguments are captured by value, so the callback does not depend on how long the
        // caller's objects live.
        app = std::make_unique<MivoCrmDesktopApp>(
            platform.facilities(), [end, clearedCaches](DesktopCrmShellState& state) -> QWidget* {
                state.tellOfUncleanEnd(end, clearedCaches);
                // Adds a record after the unclean end was told, as a loading page would; it is
                // part of the count of two in the first test.
                state.recordEvent("navigation_start", {{"url", "http://crm/login"}});
                return new QWidget();
            });
        app->resize(1280, 820);
        app->show();
        QApplication::setActiveWindow(app.get());
    }

    // Polls for up to five seconds and gives null if no bar came, so callers assert on the result
    // before using it.
    SnackBar* shownBar() const {
        SnackBar* bar = nullptr;
        QTest::qWaitFor([&] { return (bar = app->findChild<SnackBar*>()) != nullptr; }, 5000);
        return bar;
    }

    // Only a visible form counts, since a closed dialog can remain a child of the app until it is
    // deleted.
    ReportDialog* openForm() const {
        for (auto* form : app->findChildren<ReportDialog*>()) {
            if (form->isVisible()) {
                return form;
            }
        }
        return nullptr;
    }

    // An open form is closed before the window that owns it goes, and the app goes while the
    // platform and the folder still exist.
    void TearDown() override {
        if (auto* form = openForm()) {
            form->reject();
        }
        app.reset();
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // app goes before the platform it was built on, and the folder goes last.
    QTemporaryDir m_temp;
    testing::FakePlatform platform;
    std::unique_ptr<MivoCrmDesktopApp> app;
};

using UncleanEndMessage = UncleanEndStart;

TEST_F(UncleanEndMessage, ItsActionOpensTheReportFormWithTheDescriptionFilledIn) {
    // The time in this log line is the one expected as "Last activity" in the form.
    start({kStartedAt, "signal SIGABRT", {}},
          "{\"type\":\"navigation_done\",\"at\":\"2025-03-04T09:05:07.042\"}\n");
    SnackBar* bar = shownBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->message(), "Mivo CRM closed unexpectedly last time.");
    auto* action = bar->findChild<QPushButton*>(QStringLiteral("snackAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "Report Issue");
    EXPECT_EQ(openForm(), nullptr) << "nothing opens without the user's click";

    // Taken before the click, because the click is expected to destroy the bar and the plain
    // pointer would then dangle.
    QPointer<SnackBar> clicked(bar);
    QTest::mouseClick(action, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openForm() != nullptr; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.isNull(); }, 2000)) << "the bar stayed";
    auto* description = openForm()->findChild<QPlainTextEdit*>(QStringLiteral("description"));
    ASSERT_NE(description, nullptr);
    // The last activity repeats the log's time as written, while the start goes through
    // formatLocalTimestamp, so the comparison holds in whatever time zone the test runs.
    EXPECT_EQ(description->toPlainText(),
              QStringLiteral("Mivo CRM closed unexpectedly last time.\nStarted: %1\n"
                             "Last activity: 2025-03-04T09:05:07.042\nEnded by: signal SIGABRT")
                  .arg(QString::fromStdString(formatLocalTimestamp(kStartedAt))));
    // The picture is for people to look at: the test checks that it could be saved, not what it
    // shows.
    const QDir folder = testing::screenshotFolder();
    EXPECT_TRUE(folder.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(app->grab().save(folder.filePath(QStringLiteral("report-after-unclean-end.png"))));

    // Cancelled: nothing is sent and nothing more recorded.
    openForm()->reject();
    // Gives the event loop a moment, so a record written late by the cancelled form would still be
    // counted.
    QTest::qWait(50);
    EXPECT_EQ(app->state().activityLog().records().size(), 2u);
}

TEST_F(UncleanEndMessage, AfterACrashLoopSaysSoAndRecordsWhatWasCleared) {
    PreviousRun end{kStartedAt, "signal SIGSEGV at 0x000000000000002a", {}};
    // This count is what the message reports as "3 times in a row" and what the record repeats in
    // short_ends_in_a_row.
    end.shortEndsInARow = 3;
    start(end, "", std::vector<std::string>{"cache", "storage/GPUCache"});
    SnackBar* bar = shownBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->message(), "Mivo CRM closed unexpectedly soon after starting, 3 times in a "
                              "row; it started with its caches cleared.");
    std::vector<OrderedJson> cleared;
    // Collects the matching records instead of stopping at the first, so that clearing recorded
    // twice fails the size check.
    for (const auto& record : app->state().activityLog().records()) {
        if (record.type() == kCrashLoopCachesClearedType) {
            cleared.push_back(record.json());
        }
    }
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0]["short_ends_in_a_row"], 3);
    EXPECT_EQ(cleared[0]["cleared"], OrderedJson({"cache", "storage/GPUCache"}));
}

TEST_F(UncleanEndMessage, WithoutACrashLoopRecordsNoClearing) {
    start({kStartedAt, "unknown", {}}, "");
    // Waiting for the bar first means the unclean end has been dealt with before the records are
    // searched for something that must be absent.
    ASSERT_NE(shownBar(), nullptr);
    for (const auto& record : app->state().activityLog().records()) {
        EXPECT_NE(record.type(), kCrashLoopCachesClearedType);
    }
}

} // namespace
} // namespace mivo

// The start after a run that did not end cleanly: one record before any other of this run, then
// a message whose action opens the report form about it.
#include "desktop_crm_shell_state.h"
#include "fakes.h"
#include "local_timestamp.h"
#include "log_file_appender.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>

namespace mivo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// This is 2025-03-04 09:05:07.042318 UTC. The rows pass it through formatLocalTimestamp instead of
// spelling out the text, so no rendering of it is fixed here.
const auto kStartedAt = std::chrono::system_clock::time_point(1741079107042318us);

struct RecordCase {
    const char* name;
    PreviousRun end;
    std::string logText; // the last run's log file; empty: none
    OrderedJson fields;  // after "type" and "at"
    QString description;
};

class UncleanEndStart : public ::testing::TestWithParam<RecordCase> {
protected:
    // The last run's log file is written before the state is built, so it is already in place
    // whenever the shell reads it.
    void SetUp() override {
        platform.directories->folder = fs::path(m_temp.path().toStdString());
        const fs::path logs = *platform.directories->folder / kLogFolderName;
        fs::create_directories(logs);
        // A row without log text gets the folder but no file at all, which is a different start
        // from an empty log.
        if (!GetParam().logText.empty()) {
            // The stream is a temporary, so it is closed and its text is on disk by the end of
            // this statement.
            std::ofstream(logs / kLogFileName) << GetParam().logText;
        }
        state = std::make_unique<DesktopCrmShellState>(platform.facilities());
        // Stands in for the report form: it notes the description it was opened with and returns
        // no draft, which is how a cancelled form ends.
        state->setReportDialogPresenter(
            [this](const QString& description, const std::function<void()>&)
                -> QCoro::Task<std::optional<ReportDraft>> {
                presented << description;
                co_return std::nullopt;
            });
    }

    // Declared before the platform and the state and so destroyed after them: the folder outlives
    // the shell that works in it.
    QTemporaryDir m_temp;
    testing::FakePlatform platform;
    std::unique_ptr<DesktopCrmShellState> state;
    QStringList presented;
};

TEST_P(UncleanEndStart, RecordsItFirstThenOffersToReportIt) {
    // Connected before the call under test, so a message sent too early would be counted and fail
    // the zero check below.
    QSignalSpy snacks(state.get(), &DesktopCrmShellState::actionSnackRequested);
    std::optional<SnackAction> action;
    // Keeps the offered action in its own type, as the spy holds arguments as QVariant and the
    // test has to run it.
    QObject::connect(state.get(), &DesktopCrmShellState::actionSnackRequested, state.get(),
                     [&action](const QString&, const SnackAction& offered) { action = offered; });
    state->tellOfUncleanEnd(GetParam().end);
    // A second, ordinary event makes the order visible. The log lists the newest first, so the
    // record of the unclean end must be at the back.
    state->recordEvent("navigation_start", {{"url", "http://crm/login"}});

    const auto& records = state->activityLog().records();
    ASSERT_EQ(records.size(), 2u);
    // A copy, since two fields are erased from it before the comparison and the log's own record
    // must stay whole.
    OrderedJson told = records.back().json();
    EXPECT_EQ(told["type"], "previous_run_ended_unexpectedly");
    told.erase("type");
    told.erase("at");
    // Comparing dumps checks the order of the fields as well as their values, because an ordered
    // JSON object keeps insertion order.
    EXPECT_EQ(told.dump(), GetParam().fields.dump());

    EXPECT_EQ(snacks.size(), 0) << "the message waits for the event loop, where the root is";
    ASSERT_TRUE(QTest::qWaitFor([&] { return snacks.size() == 1; }, 2000));
    EXPECT_EQ(snacks.at(0).at(0).toString(), "Mivo CRM closed unexpectedly last time.");
    ASSERT_TRUE(action && action->run);
    EXPECT_EQ(action->label, "Report Issue");
    EXPECT_TRUE(presented.isEmpty()) << "nothing opens without the user's click";

    action->run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !presented.isEmpty(); }, 2000));
    EXPECT_EQ(presented, QStringList{GetParam().description});
    // Gives the event loop time to finish what follows the cancelled form. The name records refers
    // to the live log, so the size below is read afresh.
    QTest::qWait(20);
    EXPECT_EQ(records.size(), 2u) << "a cancelled form records nothing";
}

// In the first row the third log line is torn, so the last activity is the second line's
// 09:06:00.000Z. The backtrace goes into the record but not into the description. In the second
// row a missing time is null in the record and "unknown" in the description, and an empty
// backtrace leaves its field out.
INSTANTIATE_TEST_SUITE_P(
    Rows, UncleanEndStart,
    ::testing::Values(
        RecordCase{"Crashed",
                   {kStartedAt, "signal SIGSEGV at 0x000000000000002a", {"./MivoCRM(+0x1) [0x1]"}},
                   // The last line was torn by the crash.
                   "{\"type\":\"navigation_done\",\"at\":\"2025-03-04T09:05:07.042\"}\n"
                   "{\"type\":\"click\",\"at\":\"2025-03-04T09:06:00.000Z\"}\n{\"type\":\"cl",
                   {{"started_at", formatLocalTimestamp(kStartedAt)},
                    {"last_record_at", "2025-03-04T09:06:00.000Z"},
                    {"ended_by", "signal SIGSEGV at 0x000000000000002a"},
                    {"backtrace", {"./MivoCRM(+0x1) [0x1]"}}},
                   QStringLiteral("Mivo CRM closed unexpectedly last time.\nStarted: %1\n"
                                  "Last activity: 2025-03-04T09:06:00.000Z\n"
                                  "Ended by: signal SIGSEGV at 0x000000000000002a")
                       .arg(QString::fromStdString(formatLocalTimestamp(kStartedAt)))},
        RecordCase{"KilledWithNothingLeft",
                   {std::nullopt, "unknown", {}},
                   "",
                   {{"started_at", nullptr}, {"last_record_at", nullptr}, {"ended_by", "unknown"}},
                   QStringLiteral("Mivo CRM closed unexpectedly last time.\nStarted: unknown\n"
                                  "Last activity: unknown\nEnded by: unknown")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo

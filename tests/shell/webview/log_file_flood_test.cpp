#include "web_view_fixture.h"

#include "json_text.h"
#include "log_file_appender.h"
#include "log_file_reading.h"
#include "shell_state_access.h"

#include <QTemporaryDir>

#include <algorithm>

namespace mivo::testing {
namespace {

namespace fs = std::filesystem;

std::string lastLineOf(const fs::path& file) {
    const auto lines = splitLines(readWholeFile(file));
    return lines.empty() ? std::string() : lines.back();
}

// Fault guarded against: a page on another origin calling the event handler in a loop wrote
// a 1.3 GB log file within minutes. A page can no longer send that much, so the records come
// from the controller itself here, as many and as heavy as the log files must withstand.
TEST_F(WebViewTest, FloodOfRecordsKeepsTheLogFilesBounded) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    platform.directories->folder = fs::path(data.path().toStdString());
    const fs::path logs = *platform.directories->folder / kLogFolderName;

    // 3,000 records of 8 KB: 24 MB, more than both generations may hold together. Recorded ten
    // at a time with the event loop turning between, so the writer keeps up and takes them all.
    const std::string pad(8000, 'x');
    for (int i = 0; i < 3000; i += 10) {
        for (int j = i; j < i + 10; ++j) {
            state->recordEvent("flood", {{"n", j}, {"pad", pad}});
        }
        QTest::qWait(1);
    }
    state->recordEvent("after_flood");
    ASSERT_TRUE(waitUntil(
        [&] { return lastLineOf(logs / kLogFileName).find("after_flood") != std::string::npos; },
        60000))
        << "the record after the flood reaches the file";

    // Records of 8 KB: the memory's byte bound, not its record bound, decides how many stay,
    // and the log is filled up to it.
    const ActivityLog& log = state->activityLog();
    EXPECT_LT(log.records().size(), kActivityLogLimit);
    EXPECT_LE(log.bytes(), kActivityLogByteLimit);
    const auto flood = std::find_if(log.records().begin(), log.records().end(),
                                    [](const ActivityEvent& r) { return r.type() == "flood"; });
    ASSERT_NE(flood, log.records().end());
    EXPECT_GT(log.bytes() + flood->bytes(), kActivityLogByteLimit);
    for (const char* name : {kLogFileName, kOlderLogFileName}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(logs / name));
        EXPECT_LE(fs::file_size(logs / name), LogFileLimits{}.fileBytes);
        const auto lines = splitLines(readWholeFile(logs / name));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ASSERT_TRUE(parseJsonText(lines[i])) << "line " << i << " is not one whole record";
        }
    }
}

// Fault guarded against: a page calling the handler in a loop made the program's own process
// grow by hundreds of MiB, every call waiting in the browser's process for its answer, and
// keep that memory after the flood. The bridge's script lets few calls travel at a time and
// gives up the oldest of those waiting, the program refuses what comes faster than a page may
// call, and every call given up on either side is counted.
TEST_F(WebViewTest, FloodOfPageCallsIsRecordedInOrderOrCounted) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    platform.directories->folder = fs::path(data.path().toStdString());
    constexpr int calls = 5000;
    evaluate(QStringLiteral(R"(
        window.__flood = null;
        const replies = [];
        for (let i = 0; i < %1; i++) {
            replies.push(window.host_webview.callHandler('mivoCrmDesktopEvent', {type: 'flood', n: i}));
        }
        Promise.all(replies).then(all => {
            window.__flood = {ok: all.filter(r => r && r.ok === true).length,
                              lost: all.filter(r => r === null).length};
        });
        0)").arg(calls));
    ASSERT_TRUE(waitUntil([&] { return evaluate("window.__flood") != nullptr; }, 60000));
    const auto replies = evaluate("window.__flood");

    std::int64_t reportedLost = 0;
    std::vector<int> recorded;
    const fs::path file = *platform.directories->folder / kLogFolderName / kLogFileName;
    ASSERT_TRUE(waitUntil([&] {
        reportedLost = 0;
        recorded.clear();
        for (const auto& line : splitLines(readWholeFile(file))) {
            const auto record = parseJsonText(line);
            if (!record) {
                continue;
            }
            if ((*record)["type"] == "page_messages_dropped") {
                reportedLost += (*record)["count"].get<std::int64_t>();
            } else if ((*record)["type"] == "flood") {
                recorded.push_back((*record)["n"].get<int>());
            }
        }
        return static_cast<std::int64_t>(recorded.size()) + reportedLost >= calls;
    })) << "each call recorded or counted";

    EXPECT_GT(reportedLost, 0);
    EXPECT_EQ(static_cast<std::int64_t>(recorded.size()) + reportedLost, calls);
    EXPECT_TRUE(std::is_sorted(recorded.begin(), recorded.end())) << "the calls kept their order";
    EXPECT_EQ(replies["ok"], recorded.size());
    EXPECT_EQ(replies["lost"], reportedLost) << "each lost call is answered null";
}

} // namespace
} // namespace mivo::testing

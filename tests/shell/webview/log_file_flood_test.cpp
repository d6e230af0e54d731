#include "web_view_fixture.h"

#include "json_text.h"
#include "log_file_appender.h"
#include "log_file_reading.h"
#include "shell_state_access.h"

#include <QTemporaryDir>

namespace mivo::testing {
namespace {

namespace fs = std::filesystem;

std::string lastLineOf(const fs::path& file) {
    const auto lines = splitLines(readWholeFile(file));
    return lines.empty() ? std::string() : lines.back();
}

// Fault guarded against: a page on another origin calling the event handler in a loop wrote
// a 1.3 GB log file within minutes.
TEST_F(WebViewTest, FloodFromAForeignPageKeepsTheLogFilesBounded) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    platform.directories->folder = fs::path(data.path().toStdString());
    const fs::path logs = *platform.directories->folder / kLogFolderName;
    QUrl foreign = server->url("/public/foreign-token");
    foreign.setHost("localhost");
    testing::waitFor(view->loadRequest(foreign));
    ASSERT_TRUE(waitForReadyAt("/public/foreign-token"));

    // 3,000 records of 8 KB: 24 MB, more than both generations may hold together.
    evaluate(R"(
        window.__flooded = false;
        const pad = 'x'.repeat(8000);
        const calls = [];
        for (let i = 0; i < 3000; i++) {
            calls.push(window.host_webview.callHandler('mivoCrmDesktopEvent',
                                                        {type: 'flood', n: i, pad: pad}));
        }
        Promise.all(calls)
            .then(() => window.host_webview.callHandler('mivoCrmDesktopEvent', {type: 'after_flood'}))
            .then(() => { window.__flooded = true; });
        0)");
    ASSERT_TRUE(waitUntil([&] { return evaluate("window.__flooded") == true; }, 120000));
    ASSERT_TRUE(waitUntil(
        [&] { return lastLineOf(logs / kLogFileName).find("after_flood") != std::string::npos; },
        60000))
        << "the record after the flood reaches the file";

    EXPECT_EQ(testing::activityLog(*state).size(), kActivityLogLimit);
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

} // namespace
} // namespace mivo::testing

// Logout and shutdown sent to the real MivoCRM.exe, with the stand-in engine reporting what it
// was told.
#include "host_process.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

namespace mivo::test {
namespace {

constexpr UINT kAnswerMilliseconds = 10000;

struct EndSessionRow {
    const char* name;
    LPARAM reason; // ENDSESSION_* flags, the same for the query and the end
    BOOL ending;   // WM_ENDSESSION's wparam: false when the session goes on after all
};

void PrintTo(const EndSessionRow& row, std::ostream* out) {
    *out << row.name;
}

std::vector<std::string> Events(const RunningHost& host) {
    return host.Report()["event"];
}

// Sent as the system sends them: synchronously, the answer awaited.
std::optional<LRESULT> Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(window, message, wparam, lparam, SMTO_NORMAL, kAnswerMilliseconds,
                            &answer) == 0) {
        return std::nullopt;
    }
    return static_cast<LRESULT>(answer);
}

class EndSessionTest : public testing::TestWithParam<EndSessionRow> {};

// Faults guarded against: the host ignoring the end of the session (the system then kills it
// with the log and cookies unwritten), stopping the engine only after it answered, or closing
// already at the query, which the user may still cancel.
TEST_P(EndSessionTest, TheWindowClosesAndTheEngineStopsBeforeTheAnswer) {
    const EndSessionRow& row = GetParam();
    RunningHost host;
    ASSERT_TRUE(host.Started());
    HWND window = host.WaitForShownWindow();
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(Send(window, WM_QUERYENDSESSION, 0, row.reason), std::optional<LRESULT>(TRUE));
    EXPECT_TRUE(Events(host).empty());
    EXPECT_TRUE(IsWindowVisible(window));

    EXPECT_EQ(Send(window, WM_ENDSESSION, row.ending, row.reason), std::optional<LRESULT>(0));

    if (!row.ending) {
        EXPECT_TRUE(Events(host).empty());
        EXPECT_TRUE(host.Running());
        EXPECT_TRUE(std::filesystem::exists(StandInHostRunMarkerPath()));
        EXPECT_EQ(host.Close(), std::optional<DWORD>(0));
        return;
    }
    // Read as soon as the answer is back: Windows may end the process from then on.
    EXPECT_EQ(Events(host), (std::vector<std::string>{"close", "stopped"}));
    // Else the next start would take this clean end for a crash.
    EXPECT_FALSE(std::filesystem::exists(StandInHostRunMarkerPath()));
    EXPECT_EQ(host.WaitForExit(), std::optional<DWORD>(0));
    EXPECT_EQ(host.Output(), "");
}

INSTANTIATE_TEST_SUITE_P(Sessions, EndSessionTest,
                         testing::Values(EndSessionRow{"shutdown", 0, TRUE},
                                         EndSessionRow{"logoff", ENDSESSION_LOGOFF, TRUE},
                                         EndSessionRow{"closeApp", ENDSESSION_CLOSEAPP, TRUE},
                                         EndSessionRow{"critical", ENDSESSION_CRITICAL, TRUE},
                                         EndSessionRow{"cancelled", ENDSESSION_LOGOFF, FALSE}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo::test

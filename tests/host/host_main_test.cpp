#include "call_recorders.h"
#include "host_main.h"
#include "host_test_support.h"
#include "import_hook.h"
#include "standin_control.h"

#include <gtest/gtest.h>

namespace mivo::host {
namespace {

namespace standin = engine::standin;

// What the host's message loop saw when GetMessageW told it to end.
struct LoopEnd {
    // The defaults are the failing values, so an end that was not recorded cannot pass for a good
    // one.
    bool seen = false;
    bool engineRunning = true;
    int viewControllersDestroyed = 0;
};

LoopEnd loopEnd;
test::ImportHook* getMessageHook = nullptr;

BOOL WINAPI RecordLoopEnd(LPMSG message, HWND window, UINT first, UINT last) {
    BOOL result = getMessageHook->Original<decltype(&GetMessageW)>()(message, window, first, last);
    // Zero means WM_QUIT; the -1 GetMessageW returns for an error is not taken for the loop's end.
    if (result == 0) {
        loopEnd = {true, standin::EngineRunning(), standin::GetCounters().viewControllersDestroyed};
    }
    return result;
}

// Plays the user: closes the host window once it is visible. Gives up after ten seconds so a
// broken host cannot hang the run.
int closerTicks = 0;
bool closerGaveUp = false;

void CALLBACK CloseWhenShown(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND hwnd = test::FindHostWindow(L"Mivo CRM Desktop");
    if (hwnd != nullptr && IsWindowVisible(hwnd)) {
        // The timer goes first, so WM_CLOSE is posted once.
        KillTimer(nullptr, timer);
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
    } else if (++closerTicks > 500) {
        KillTimer(nullptr, timer);
        closerGaveUp = true;
        PostQuitMessage(0);
    }
}

class RunHostTest : public testing::Test {
protected:
    void SetUp() override { standin::Reset(); }
    void TearDown() override { standin::Reset(); }
};

TEST_F(RunHostTest, ClosingTheWindowStopsTheEngineBeforeTheLoopEndsAndExitsWithZero) {
    test::ImportHook hook("user32.dll", "GetMessageW", reinterpret_cast<void*>(&RecordLoopEnd));
    ASSERT_TRUE(hook.Installed());
    getMessageHook = &hook;
    test::ShowWindowRecorder showCalls;
    // Without a window the system picks the timer's id, and RunHost's own message loop is what
    // calls CloseWhenShown.
    SetTimer(nullptr, 0, 20, CloseWhenShown);

    int exitCode = RunHost();

    ASSERT_FALSE(closerGaveUp) << "the window was never shown";
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(loopEnd.seen);
    EXPECT_FALSE(loopEnd.engineRunning);
    EXPECT_EQ(loopEnd.viewControllersDestroyed, 1);
    EXPECT_EQ(showCalls.HostWindowCommands(), std::vector<int>{SW_SHOWNORMAL});
    EXPECT_EQ(test::FindHostWindow(L"Mivo CRM Desktop"), nullptr);
}

TEST_F(RunHostTest, AViewThatCannotBeCreatedEndsWithOneAndNoWindowShown) {
    standin::SetFailure(standin::Failure::ViewController);
    test::ShowWindowRecorder showCalls;
    test::StderrCapture stderrCapture;

    int exitCode = RunHost();

    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(stderrCapture.Text(), "Failed to create view controller.\n");
    EXPECT_TRUE(showCalls.HostWindowCommands().empty());
    EXPECT_EQ(test::FindHostWindow(L"Mivo CRM Desktop"), nullptr);
    EXPECT_EQ(standin::GetCounters().enginesDestroyed, 1);
}

} // namespace
} // namespace mivo::host

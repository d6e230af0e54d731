/*
 * Checks which URIs reach the shell, how the shell is called and how its answer comes back. Most
 * tests inject RecordShellExecute, which logs each call from the launch thread and returns a
 * preset answer. The completion has to arrive through the test thread's message loop, so the tests
 * pump messages instead of blocking. Holding the release event keeps the fake shell busy, which
 * lets a test look at the time before the outcome or destroy the launcher first. The last test
 * goes to the real shell.
 */
#include "host_test_support.h"
#include "url_launcher.h"
#include "wide_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace mivo::win32 {
namespace {

// The strings are copied, because the pointers in SHELLEXECUTEINFOW need not outlive the call. The
// optionals keep a null pointer apart from an empty string.
struct ShellExecuteCall {
    ULONG mask;
    HWND window;
    std::optional<std::wstring> verb;
    std::optional<std::wstring> file;
    std::optional<std::wstring> parameters;
    std::optional<std::wstring> directory;
    int show;
    DWORD thread;
};

// Filled on the launch threads and read on the test's, so only under its lock.
class CallLog {
public:
    void Add(ShellExecuteCall call) {
        const std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
    // Returns a snapshot, so that a test can index the calls without holding the lock.
    std::vector<ShellExecuteCall> Copy() const {
        const std::lock_guard lock(mutex);
        return calls;
    }
    std::size_t size() const {
        const std::lock_guard lock(mutex);
        return calls.size();
    }
    // Goes through size(), which takes the lock. Locking here as well would lock a non-recursive
    // mutex twice.
    bool empty() const { return size() == 0; }
    void clear() {
        const std::lock_guard lock(mutex);
        calls.clear();
    }

private:
    mutable std::mutex mutex;
    std::vector<ShellExecuteCall> calls;
};

CallLog calls;
// Global like the log and the event, because the launcher is given a plain function. Tests set it
// before launching.
BOOL answer = TRUE;
HANDLE release = nullptr; // when set, the shell waits for it

std::optional<std::wstring> Text(LPCWSTR value) {
    return value == nullptr ? std::nullopt : std::optional<std::wstring>(value);
}

BOOL WINAPI RecordShellExecute(SHELLEXECUTEINFOW* info) {
    if (release != nullptr) {
        // The ten second limit lets the launch thread finish even if a failed test never sets the
        // event.
        WaitForSingleObject(release, 10000);
    }
    // Recorded after the wait, so an empty log means that the shell is still held up.
    calls.Add({info->fMask, info->hwnd, Text(info->lpVerb), Text(info->lpFile),
               Text(info->lpParameters), Text(info->lpDirectory), info->nShow,
               GetCurrentThreadId()});
    return answer;
}

struct Outcome {
    std::optional<bool> opened;
    DWORD thread = 0;
};

class UrlLauncherTest : public testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        answer = TRUE;
    }

    // Launches and lets the message loop run until the outcome came back.
    std::optional<Outcome> LaunchAndWait(std::string_view uri) {
        Outcome outcome;
        if (!launcher.Launch(uri, [&outcome](bool opened) {
                outcome = {opened, GetCurrentThreadId()};
            })) {
            return std::nullopt;
        }
        EXPECT_TRUE(test::PumpUntil([&] { return outcome.opened.has_value(); }));
        return outcome;
    }

    UrlLauncher launcher{RecordShellExecute};
};

struct SchemeCase {
    const char* name;
    const char* uri;
    bool handedOver;
};

// Combines the launcher fixture with the row parameter without a second testing::Test base.
class UrlLauncherSchemeTest : public UrlLauncherTest,
                              public testing::WithParamInterface<SchemeCase> {};

TEST_P(UrlLauncherSchemeTest, OnlyExternalSchemesReachTheShell) {
    const SchemeCase& row = GetParam();
    const std::optional<Outcome> outcome = LaunchAndWait(row.uri);
    EXPECT_EQ(outcome.has_value(), row.handedOver);
    // Handles what is still queued before the log is counted, so that an unexpected late message
    // gets its chance to act.
    test::PumpMessages();
    const std::vector<ShellExecuteCall> made = calls.Copy();
    // The check is fatal because made[0] is read below.
    ASSERT_EQ(made.size(), row.handedOver ? 1u : 0u);
    if (row.handedOver) {
        EXPECT_EQ(made[0].file, ToWide(row.uri));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Uris, UrlLauncherSchemeTest,
    testing::Values(
        SchemeCase{"Tel", "tel:+911234567890", true},
        SchemeCase{"TelUpperCase", "TEL:+911234567890", true},
        SchemeCase{"Mailto", "mailto:admin@example.com?subject=Hi", true},
        SchemeCase{"Sms", "sms:+911234567890", true}, SchemeCase{"Geo", "geo:28.61,77.20", true},
        SchemeCase{"Whatsapp", "WhatsApp://send?phone=911234567890", true},
        SchemeCase{"Market", "market://details?id=crm.mivo", true},
        SchemeCase{"Intent", "intent://scan/#Intent;scheme=zxing;end", true},
        SchemeCase{"Https", "https://crm.example.com/leads", false},
        SchemeCase{"Http", "http://example.com", false},
        SchemeCase{"File", "file:///C:/Windows/notepad.exe", false},
        SchemeCase{"Javascript", "javascript:alert(1)", false},
        SchemeCase{"LongerSchemeStartingLikeOne", "telnet://host", false},
        SchemeCase{"SchemeWithoutColon", "tel", false}, SchemeCase{"NoScheme", ":tel:123", false},
        SchemeCase{"InvalidSchemeCharacter", "te l:123", false}, SchemeCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UrlLauncherTest, OpensWithTheOpenVerbOffTheUiThreadWithoutPrompts) {
    const std::optional<Outcome> outcome =
        LaunchAndWait("geo:0,0?q=\xE0\xA4\xAC\xE0\xA4\xBE\xE0\xA4\x9C\xE0\xA4\xBE\xE0\xA4\xB0");
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->opened, true);
    EXPECT_EQ(outcome->thread, GetCurrentThreadId()) << "the outcome comes back on the UI thread";
    const std::vector<ShellExecuteCall> made = calls.Copy();
    ASSERT_EQ(made.size(), 1u);
    const ShellExecuteCall& call = made[0];
    // The shell call has to run on another thread, while the completion above ran on this one.
    EXPECT_NE(call.thread, GetCurrentThreadId());
    EXPECT_EQ(call.mask, static_cast<ULONG>(SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC));
    EXPECT_EQ(call.window, nullptr);
    EXPECT_EQ(call.verb, L"open");
    // The UTF-8 escapes passed to Launch must arrive as the same five characters in UTF-16,
    // unescaped and otherwise unchanged.
    EXPECT_EQ(call.file, L"geo:0,0?q=\u092C\u093E\u091C\u093E\u0930");
    EXPECT_EQ(call.parameters, std::nullopt);
    EXPECT_EQ(call.directory, std::nullopt);
    EXPECT_EQ(call.show, SW_SHOWNORMAL);
}

TEST_F(UrlLauncherTest, AnswersWhetherTheShellOpenedIt) {
    // The answer is set anew in each round, before the launch thread can read it.
    for (const BOOL shellAnswer : {TRUE, FALSE}) {
        SCOPED_TRACE(shellAnswer);
        answer = shellAnswer;
        const std::optional<Outcome> outcome = LaunchAndWait("tel:100");
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->opened, shellAnswer != FALSE);
    }
}

int ticks = 0;
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) {
    ++ticks;
}

// A shell that takes its time: the UI thread's messages keep being handled meanwhile.
TEST_F(UrlLauncherTest, TheUiThreadKeepsRunningWhileTheShellWorks) {
    // A manual-reset event, set before Launch so that the launch thread finds it when it enters
    // RecordShellExecute.
    release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::optional<bool> opened;
    ASSERT_TRUE(launcher.Launch("tel:100", [&](bool result) { opened = result; }));

    ticks = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, CountTick);
    // Timer ticks are delivered only by a running message loop, so five of them show that Launch
    // didn't block this thread.
    EXPECT_TRUE(test::PumpUntil([] { return ticks >= 5; }));
    KillTimer(nullptr, timer);
    EXPECT_FALSE(opened) << "no outcome while the shell is still working";
    EXPECT_TRUE(calls.empty());

    SetEvent(release);
    EXPECT_TRUE(test::PumpUntil([&] { return opened.has_value(); }));
    EXPECT_EQ(opened, true);
    // The handle is closed only after the outcome arrived, when the launch thread has finished
    // waiting on it.
    CloseHandle(release);
    release = nullptr;
}

// Sets the event once the last copy of the completion holding it is destroyed.
struct ReleaseSignal {
    HANDLE event;
    ~ReleaseSignal() { SetEvent(event); }
};

TEST_F(UrlLauncherTest, AnOutcomeAfterTheLauncherIsGoneIsDropped) {
    release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE completionReleased = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool called = false;
    {
        UrlLauncher shortLived(RecordShellExecute);
        // Copies of the completion share this one object, so the event is set when the last copy
        // goes and not at the first. The local pointer ends with the block.
        const auto signal = std::make_shared<ReleaseSignal>(completionReleased);
        ASSERT_TRUE(shortLived.Launch("tel:100", [&called, signal](bool) { called = true; }));
    }
    // The shell is let go only after the block has destroyed the launcher, so the outcome always
    // comes too late.
    SetEvent(release);
    EXPECT_TRUE(test::PumpUntil([] { return !calls.empty(); }));
    // The launch lets go of the completion only once its outcome was delivered or thrown
    // away; messages are handled meanwhile, so a delivery would have run it.
    EXPECT_TRUE(test::PumpUntil([&] {
        return WaitForSingleObject(completionReleased, 0) == WAIT_OBJECT_0;
    })) << "the launch never finished with its outcome";
    // One more round catches a delivery still in the queue, before called is checked.
    test::PumpMessages();
    EXPECT_FALSE(called);
    CloseHandle(completionReleased);
    CloseHandle(release);
    release = nullptr;
}

BOOL CALLBACK CountVisibleWindows(HWND window, LPARAM count) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window)) {
        ++*reinterpret_cast<int*>(count);
    }
    // TRUE keeps the enumeration going to the next window.
    return TRUE;
}

// The test's Wine prefix registers nothing for the scheme: the real shell answers no, and no
// window of any kind (error box, app search) appears.
TEST(SystemUrlLauncherTest, SchemeWithoutHandlerIsNotOpenedAndNothingIsShown) {
    UrlLauncher launcher;
    std::optional<bool> opened;
    int windows = 0;
    // The windows are counted inside the completion, the first moment at which the shell's answer
    // is known. Only visible windows of this process count, as an error box raised by the call
    // would be.
    ASSERT_TRUE(launcher.Launch("market://details?id=crm.mivo", [&](bool result) {
        opened = result;
        EnumWindows(CountVisibleWindows, reinterpret_cast<LPARAM>(&windows));
    }));
    // The real shell gets a longer limit of 20 seconds.
    ASSERT_TRUE(test::PumpUntil([&] { return opened.has_value(); }, 20000));
    EXPECT_EQ(opened, false);
    EXPECT_EQ(windows, 0);
}

} // namespace
} // namespace mivo::win32

#include "call_recorders.h"
#include "host_test_support.h"
#include "standin_control.h"
#include "win32_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace mivo::host {
namespace {

using test::Box;
using test::ChildBox;
using test::ClientBox;
using test::FindHostWindow;
using test::WindowBox;

// A Win32Window that records when its hooks run and can refuse AfterCreate.
class ProbeWindow : public Win32Window {
public:
    bool afterCreateResult = true;
    int afterCreateCalls = 0;
    std::function<void()> onAfterCreate;

protected:
    // The result is read after the hook has run, so a hook may still change afterCreateResult for
    // the call in progress.
    bool AfterCreate() override {
        ++afterCreateCalls;
        if (onAfterCreate) {
            onAfterCreate();
        }
        return afterCreateResult;
    }
};

class Win32WindowTest : public testing::Test {
protected:
    void SetUp() override { engine::standin::Reset(); }
    // The message queue belongs to the thread and outlives the windows, so what a test leaves
    // queued is handled here.
    void TearDown() override { test::PumpMessages(); }

    // Opens a window of the default starting state and returns its handle.
    HWND Open(ProbeWindow& window, const wchar_t* title) {
        // ASSERT_TRUE needs a function returning void, so a failed Open is only recorded here; the
        // DPI and theme tests then assert on the handle themselves.
        EXPECT_TRUE(window.Open(title, {10, 10}, {1280, 720}));
        return FindHostWindow(title);
    }

    // A child window standing in for the engine's view.
    static HWND MakeContent(HWND parent) {
        // STATIC is a system class and needs no registration. The 10 by 10 size differs from the
        // client areas in these tests, so a matching box later means the content was really
        // resized.
        return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    }
};

struct DpiRow {
    const char* name;
    UINT dpi;
    Box expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the raw
// bytes of the struct.
void PrintTo(const DpiRow& row, std::ostream* out) {
    *out << row.name;
}

class Win32WindowDpiTest : public Win32WindowTest, public testing::WithParamInterface<DpiRow> {};

TEST_P(Win32WindowDpiTest, ScalesOriginAndSizeByTruncation) {
    // Set before Open, because the box under test is the one the window gets at creation.
    engine::standin::SetMonitorDpi(GetParam().dpi);
    ProbeWindow window;
    HWND hwnd = Open(window, L"dpi");
    ASSERT_NE(hwnd, nullptr);

    EXPECT_EQ(WindowBox(hwnd), GetParam().expected);
    // The DPI has to come from the monitor nearest the requested, unscaled origin.
    EXPECT_EQ(engine::standin::LastDpiMonitor(),
              MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONEAREST));
    EXPECT_FALSE(IsWindowVisible(hwnd));
}

// The factor is dpi / 96. At 120 the origin becomes 10 * 1.25 = 12.5 and must end as 12, while
// 1280 x 720 gives exactly 1600 x 900. The rows for 96 and 144 have no fractions, so only the
// middle one shows the truncation.
INSTANTIATE_TEST_SUITE_P(Dpi, Win32WindowDpiTest,
                         testing::Values(DpiRow{"dpi96", 96, {10, 10, 1280, 720}},
                                         DpiRow{"dpi120", 120, {12, 12, 1600, 900}},
                                         DpiRow{"dpi144", 144, {15, 15, 1920, 1080}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ThemeRow {
    const char* name;
    std::optional<DWORD> appsUseLightTheme;
    std::optional<BOOL> dark; // nullopt: the attribute is never set
};

void PrintTo(const ThemeRow& row, std::ostream* out) {
    *out << row.name;
}

class Win32WindowThemeTest : public Win32WindowTest,
                             public testing::WithParamInterface<ThemeRow> {};

TEST_P(Win32WindowThemeTest, TitleBarFollowsAppsUseLightThemeAtCreationAndOnColourChange) {
    // The setting and the recorder must both be in place before the window opens, since the first
    // title bar call is made during Open.
    test::LightThemeSetting setting(GetParam().appsUseLightTheme);
    test::DwmAttributeRecorder dwm;
    std::vector<test::DarkModeCall> expected;
    // With no dark value the list stays empty, and the comparisons below then check that no call
    // was made.
    if (GetParam().dark) {
        expected.push_back({20, *GetParam().dark, sizeof(BOOL)});
    }

    ProbeWindow window;
    std::vector<test::DarkModeCall> beforeAfterCreate;
    HWND created = nullptr;
    // This runs inside Open, so the copy holds only the calls made up to then. Comparing it with
    // the expected list shows the title bar is set before AfterCreate, not just before Open
    // returns.
    window.onAfterCreate = [&] {
        created = FindHostWindow(L"theme");
        beforeAfterCreate = dwm.Calls(created);
    };
    HWND hwnd = Open(window, L"theme");
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(created, hwnd);
    EXPECT_EQ(beforeAfterCreate, expected);

    EXPECT_EQ(SendMessageW(hwnd, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0), 0);
    // The setting has not changed, so the message must repeat the same call: two equal entries, or
    // still none for the row without a value.
    if (GetParam().dark) {
        expected.push_back(expected.front());
    }
    EXPECT_EQ(dwm.Calls(hwnd), expected);
}

// Only 0 means dark; 1 and 2 both give FALSE.
INSTANTIATE_TEST_SUITE_P(Theme, Win32WindowThemeTest,
                         testing::Values(ThemeRow{"dark", 0, TRUE}, ThemeRow{"light", 1, FALSE},
                                         ThemeRow{"otherValueIsLight", 2, FALSE},
                                         ThemeRow{"noValue", std::nullopt, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Win32WindowTest, ColourChangeReadsTheSettingAgain) {
    test::LightThemeSetting setting(1);
    test::DwmAttributeRecorder dwm;
    ProbeWindow window;
    HWND hwnd = Open(window, L"theme change");

    // Changed after Open, so the TRUE expected below can only appear if the value is read afresh
    // when the message arrives.
    setting.Set(0);
    SendMessageW(hwnd, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);

    std::vector<test::DarkModeCall> expected{{20, FALSE, sizeof(BOOL)}, {20, TRUE, sizeof(BOOL)}};
    EXPECT_EQ(dwm.Calls(hwnd), expected);
}

TEST_F(Win32WindowTest, ContentFillsTheClientAreaAndTakesFocus) {
    ProbeWindow window;
    HWND hwnd = Open(window, L"content");
    // The content starts under another window, so the parent check below shows that AttachContent
    // moved it.
    HWND parking = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    HWND content = MakeContent(parking);
    ShowWindow(hwnd, SW_SHOWNORMAL);

    window.AttachContent(content);
    // Destroying a window destroys its children too. The content survives this only because it no
    // longer belongs to the parking window.
    DestroyWindow(parking);

    EXPECT_EQ(GetParent(content), hwnd);
    EXPECT_EQ(ChildBox(content), ClientBox(hwnd));
    EXPECT_EQ(GetFocus(), content);
}

TEST_F(Win32WindowTest, ContentFollowsEverySizeChange) {
    ProbeWindow window;
    HWND hwnd = Open(window, L"resize");
    window.AttachContent(MakeContent(hwnd));
    HWND content = GetWindow(hwnd, GW_CHILD);
    ShowWindow(hwnd, SW_SHOWNORMAL);

    // SWP_NOMOVE and SWP_NOZORDER make the call ignore the position and the null insert-after
    // handle, so only the size changes.
    SetWindowPos(hwnd, nullptr, 0, 0, 900, 600, SWP_NOMOVE | SWP_NOZORDER);
    test::PumpMessages();
    EXPECT_EQ(WindowBox(hwnd).width, 900);
    EXPECT_EQ(ChildBox(content), ClientBox(hwnd));

    ShowWindow(hwnd, SW_MINIMIZE);
    test::PumpMessages();
    // A minimized window has an empty client area, and the content is expected to shrink with it.
    EXPECT_EQ(ChildBox(content).width, 0);
    EXPECT_EQ(ChildBox(content).height, 0);

    ShowWindow(hwnd, SW_RESTORE);
    test::PumpMessages();
    EXPECT_EQ(ChildBox(content), ClientBox(hwnd));
    // Two empty boxes would also compare equal, so this makes sure the restored size is a real
    // one.
    EXPECT_GT(ChildBox(content).width, 0);
}

class Win32WindowActivateTest : public Win32WindowTest, public testing::WithParamInterface<WORD> {};

TEST_P(Win32WindowActivateTest, ActivationFocusesTheContentWhateverTheState) {
    ProbeWindow window;
    HWND hwnd = Open(window, L"activate");
    ShowWindow(hwnd, SW_SHOWNORMAL);
    HWND content = MakeContent(hwnd);
    window.AttachContent(content);
    // A second child takes the focus first; without it the content could hold the focus already
    // and the check would show nothing.
    HWND other = MakeContent(hwnd);
    SetFocus(other);
    ASSERT_EQ(GetFocus(), other);

    EXPECT_EQ(SendMessageW(hwnd, WM_ACTIVATE, GetParam(), 0), 0);

    EXPECT_EQ(GetFocus(), content);
}

INSTANTIATE_TEST_SUITE_P(States, Win32WindowActivateTest,
                         testing::Values(WA_ACTIVE, WA_CLICKACTIVE, WA_INACTIVE));

TEST_F(Win32WindowTest, DpiChangeTakesTheSuggestedRectangle) {
    ProbeWindow window;
    HWND hwnd = Open(window, L"dpi change");
    window.AttachContent(MakeContent(hwnd));
    HWND content = GetWindow(hwnd, GW_CHILD);
    // A RECT holds edges, not a size: 1100 - 100 = 1000 wide and 650 - 50 = 600 high. The window
    // must take these numbers as they are, without scaling them again by 144 / 96.
    RECT suggested{100, 50, 1100, 650};

    EXPECT_EQ(SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144),
                           reinterpret_cast<LPARAM>(&suggested)),
              0);

    EXPECT_EQ(WindowBox(hwnd), (Box{100, 50, 1000, 600}));
    EXPECT_EQ(ChildBox(content), ClientBox(hwnd));
}

TEST_F(Win32WindowTest, ClassIsRegisteredOnceAndUnregisteredAfterTheLastWindow) {
    // Created before the windows so that it sees the first registration.
    test::WindowClassRecorder recorder;
    WNDCLASSW info;
    auto first = std::make_unique<ProbeWindow>();
    auto second = std::make_unique<ProbeWindow>();
    Open(*first, L"first");
    Open(*second, L"second");
    EXPECT_EQ(recorder.registrations, 1);

    first.reset();
    EXPECT_EQ(recorder.unregistrations, 0);
    EXPECT_TRUE(GetClassInfoW(GetModuleHandleW(nullptr), kWindowClassName, &info));

    second.reset();
    // GetClassInfoW fails for a class that is no longer registered, which shows the last object
    // took the class with it.
    EXPECT_FALSE(GetClassInfoW(GetModuleHandleW(nullptr), kWindowClassName, &info));

    // The flag was cleared with the class, so the next window registers it again.
    ProbeWindow third;
    EXPECT_NE(Open(third, L"third"), nullptr);
    EXPECT_EQ(recorder.registrations, 2);
}

TEST_F(Win32WindowTest, AWindowObjectWithoutWindowKeepsTheClass) {
    WNDCLASSW info;
    auto opened = std::make_unique<ProbeWindow>();
    auto unopened = std::make_unique<ProbeWindow>();
    Open(*opened, L"opened");

    // The class is held by living objects, not by open windows: the only window goes here, yet the
    // class stays until the unopened object is destroyed too.
    opened.reset();
    EXPECT_TRUE(GetClassInfoW(GetModuleHandleW(nullptr), kWindowClassName, &info));

    unopened.reset();
    EXPECT_FALSE(GetClassInfoW(GetModuleHandleW(nullptr), kWindowClassName, &info));
}

class Win32WindowCloseTest : public Win32WindowTest, public testing::WithParamInterface<bool> {};

TEST_P(Win32WindowCloseTest, ClosingPostsQuitOnlyWhenAsked) {
    bool quitWhenClosed = GetParam();
    auto window = std::make_unique<ProbeWindow>();
    HWND hwnd = Open(*window, L"close");
    window->SetQuitWhenClosed(quitWhenClosed);

    SendMessageW(hwnd, WM_CLOSE, 0, 0);

    EXPECT_FALSE(IsWindow(hwnd));
    MSG quit;
    // The filter lets through WM_QUIT alone, and PM_REMOVE takes it off the queue so that it
    // cannot reach a later test.
    bool posted = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    EXPECT_EQ(posted, quitWhenClosed);
    if (posted) {
        EXPECT_EQ(quit.wParam, 0u);
    }
    // The handle is gone with the window: destroying the object afterwards is harmless.
    window.reset();
}

INSTANTIATE_TEST_SUITE_P(QuitWhenClosed, Win32WindowCloseTest, testing::Bool());

TEST_F(Win32WindowTest, RefusedAfterCreateFailsOpenAndLeavesTheHiddenWindowToTheObject) {
    auto window = std::make_unique<ProbeWindow>();
    window->afterCreateResult = false;

    // Called directly, because the fixture's helper expects Open to succeed.
    EXPECT_FALSE(window->Open(L"refused", {10, 10}, {1280, 720}));
    HWND hwnd = FindHostWindow(L"refused");
    ASSERT_NE(hwnd, nullptr);
    EXPECT_FALSE(IsWindowVisible(hwnd));

    // The failed Open left the window alive, so destroying the object is what must remove it.
    window.reset();
    EXPECT_FALSE(IsWindow(hwnd));
}

} // namespace
} // namespace mivo::host

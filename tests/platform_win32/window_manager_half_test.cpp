/*
 * Checks a WindowManagerHalf against real Win32 windows: a test changes the window through the
 * half or through Win32 directly, then reads the result back from the other side. The scaling
 * tests hand the half DPI functions that return a global, so one screen can stand for several
 * scales, while the state tests keep the half's default DPI source. Both fixtures offer the
 * window's messages to the half, and both declare the window first because the half is built from
 * its handle. The last test swaps the window's procedure to move the window in the middle of a
 * call.
 */
#include "host_test_support.h"
#include "test_window.h"
#include "wide_text.h"
#include "window_manager_half.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mivo::win32 {
namespace {

using test::Box;
using test::WindowBox;

// Global because the DPI functions receive only a handle and have no other way to learn the test's
// parameter.
UINT testDpi = kDefaultDpi;
UINT WindowDpi(HWND) {
    return testDpi;
}
UINT MonitorDpi(HMONITOR) {
    return testDpi;
}

Box BoxOf(const RECT& rect) {
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

class WindowScalingTest : public testing::TestWithParam<UINT> {
protected:
    // The members are built before this body runs, so the half already exists when testDpi
    // changes; the DPI functions read the global on every call and return the new value from here
    // on.
    WindowScalingTest() {
        testDpi = GetParam();
        window.OfferMessagesTo(&half);
    }

    // Rounds to the nearest pixel, halves away from zero: 100.5 becomes 101 at 96 DPI, 126 at 120
    // (125.625) and 151 at 144 (150.75).
    int Physical(double logical) const { return static_cast<int>(std::lround(logical * scale)); }

    const double scale = GetParam() / 96.0;
    test::TestWindow window{L"scaling", {50, 50, 850, 650}};
    WindowManagerHalf half{window.Handle(), {WindowDpi, MonitorDpi}};
};

TEST_P(WindowScalingTest, SizeAndPositionAreLogicalPixels) {
    ASSERT_TRUE(half.SetSize({1280, 820}));
    EXPECT_EQ(WindowBox(window.Handle()), (Box{50, 50, Physical(1280), Physical(820)}));
    // Exact equality works because these sizes scale to whole pixels: 1280 by 820 is 1600 by 1025
    // at 120 DPI and 1920 by 1230 at 144.
    EXPECT_EQ(half.Size(), (LogicalSize{1280, 820}));

    ASSERT_TRUE(half.SetPosition({100.5, 40}));
    EXPECT_EQ(WindowBox(window.Handle()),
              (Box{Physical(100.5), Physical(40), Physical(1280), Physical(820)}));
    const std::optional<LogicalPoint> position = half.Position();
    ASSERT_TRUE(position);
    // The position was rounded to a whole pixel, so it can come back half a pixel off, which is
    // 0.5 / scale logical. At 120 DPI, 126 / 1.25 gives 100.8, within the 0.4 allowed.
    EXPECT_NEAR(position->x, 100.5, 0.5 / scale);
    EXPECT_DOUBLE_EQ(position->y, 40);
}

TEST_P(WindowScalingTest, MinimumSizeHoldsWhenTheWindowIsShrunk) {
    HWND hwnd = window.Handle();
    // SWP_NOMOVE makes the zero coordinates in the calls below count for nothing, so the window
    // stays at 50, 50.
    const UINT keep = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(hwnd, nullptr, 0, 0, 600, 400, keep);
    ASSERT_EQ(WindowBox(hwnd).width, 600) << "the window shrinks freely without a minimum";

    ASSERT_TRUE(half.SetMinimumSize({1024, 700}));
    EXPECT_EQ(WindowBox(hwnd), (Box{50, 50, Physical(1024), Physical(700)}))
        << "a smaller window grows to the new minimum";

    // This resize goes round the half's own methods, so the minimum has to hold through the
    // messages the window offers to it.
    SetWindowPos(hwnd, nullptr, 0, 0, 300, 200, keep);
    EXPECT_EQ(WindowBox(hwnd), (Box{50, 50, Physical(1024), Physical(700)}));

    ASSERT_TRUE(half.SetSize({1100, 750}));
    EXPECT_EQ(WindowBox(hwnd), (Box{50, 50, Physical(1100), Physical(750)}));
    // Only the width is below the minimum: 900 is raised to 1024, and the call still reports
    // success.
    ASSERT_TRUE(half.SetSize({900, 750}));
    EXPECT_EQ(WindowBox(hwnd).width, Physical(1024));
}

INSTANTIATE_TEST_SUITE_P(Dpi, WindowScalingTest, testing::Values(96u, 120u, 144u),
                         [](const auto& info) { return std::to_string(info.param); });

// With the system's DPI, which for this executable (no manifest, so not DPI-aware) is 96.
class WindowStateTest : public testing::Test {
protected:
    WindowStateTest() { window.OfferMessagesTo(&half); }

    HWND Hwnd() const { return window.Handle(); }
    bool HasFrame() const {
        // WS_CAPTION is made of two style bits, so a non-zero test would also accept a window with
        // just a border.
        return (GetWindowLongPtrW(Hwnd(), GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
    }

    test::TestWindow window{L"state", {60, 70, 860, 670}};
    WindowManagerHalf half{window.Handle()};
    // The window's starting rectangle as position and size: 860 - 60 is 800 and 670 - 70 is 600.
    // Change both together.
    const Box normal{60, 70, 800, 600};
};

TEST_F(WindowStateTest, UnmaximiseGivesTheNormalFrameBack) {
    EXPECT_EQ(half.IsMaximized(), false);
    ShowWindow(Hwnd(), SW_MAXIMIZE);
    EXPECT_EQ(half.IsMaximized(), true);
    ASSERT_TRUE(half.Unmaximize());
    EXPECT_EQ(half.IsMaximized(), false);
    EXPECT_EQ(WindowBox(Hwnd()), normal);
}

TEST_F(WindowStateTest, RestoreBringsAMinimisedWindowBack) {
    EXPECT_EQ(half.IsMinimized(), false);
    ShowWindow(Hwnd(), SW_MINIMIZE);
    EXPECT_EQ(half.IsMinimized(), true);
    ASSERT_TRUE(half.Restore());
    EXPECT_EQ(half.IsMinimized(), false);
    EXPECT_TRUE(IsWindowVisible(Hwnd()));
    EXPECT_EQ(WindowBox(Hwnd()), normal);
}

TEST_F(WindowStateTest, FullScreenCoversTheMonitorUntilLeft) {
    EXPECT_EQ(half.IsFullScreen(), false);
    ASSERT_TRUE(half.SetFullScreen(true));
    EXPECT_EQ(half.IsFullScreen(), true);
    EXPECT_EQ(WindowBox(Hwnd()), BoxOf(test::MonitorRect(Hwnd())));
    EXPECT_FALSE(HasFrame());

    ASSERT_TRUE(half.SetFullScreen(false));
    EXPECT_EQ(half.IsFullScreen(), false);
    EXPECT_TRUE(HasFrame());
    EXPECT_EQ(WindowBox(Hwnd()), normal);
}

// Full screen hides the maximised state without losing it. The final unmaximise shows that the
// normal rectangle has also survived both changes.
TEST_F(WindowStateTest, LeavingFullScreenReturnsToMaximised) {
    ShowWindow(Hwnd(), SW_MAXIMIZE);
    ASSERT_TRUE(half.SetFullScreen(true));
    EXPECT_EQ(half.IsMaximized(), false);
    ASSERT_TRUE(half.SetFullScreen(false));
    EXPECT_EQ(half.IsMaximized(), true);
    ASSERT_TRUE(half.Unmaximize());
    EXPECT_EQ(WindowBox(Hwnd()), normal);
}

TEST_F(WindowStateTest, FullScreenMadeElsewhereGetsItsFrameBack) {
    // The frame is removed without the half, which therefore has no saved style or rectangle to go
    // back to. That is why only the frame is checked at the end, not the position.
    SetWindowLongPtrW(Hwnd(), GWL_STYLE, GetWindowLongPtrW(Hwnd(), GWL_STYLE) & ~WS_CAPTION);
    const RECT monitor = test::MonitorRect(Hwnd());
    SetWindowPos(Hwnd(), nullptr, monitor.left, monitor.top, monitor.right - monitor.left,
                 monitor.bottom - monitor.top, SWP_NOZORDER | SWP_FRAMECHANGED);
    EXPECT_EQ(half.IsFullScreen(), true);

    ASSERT_TRUE(half.SetFullScreen(false));
    EXPECT_EQ(half.IsFullScreen(), false);
    EXPECT_TRUE(HasFrame());
}

// The counterpart of the test above: the same rectangle with the caption kept, so covering the
// monitor is not enough to count as full screen.
TEST_F(WindowStateTest, FramedWindowOverTheWholeMonitorIsNotFullScreen) {
    const RECT monitor = test::MonitorRect(Hwnd());
    SetWindowPos(Hwnd(), nullptr, monitor.left, monitor.top, monitor.right - monitor.left,
                 monitor.bottom - monitor.top, SWP_NOZORDER);
    EXPECT_EQ(half.IsFullScreen(), false);
}

TEST_F(WindowStateTest, TitleTakesUtf8) {
    const std::string title = "Mivo CRM \xE2\x80\x94 \xE0\xA4\xAE\xE0\xA4\xBF";
    ASSERT_TRUE(half.SetTitle(title));
    wchar_t text[64] = {};
    GetWindowTextW(Hwnd(), text, 64);
    EXPECT_EQ(std::wstring(text), L"Mivo CRM \u2014 \u092E\u093F");
    EXPECT_EQ(half.Title(), title);
}

TEST_F(WindowStateTest, ShowMakesTheWindowTheForegroundWindow) {
    test::TestWindow other(L"other", {0, 0, 300, 200});
    // The hidden pass comes first; its Show leaves the window visible, which is the state the
    // second pass starts from.
    for (const bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "hidden" : "visible behind another window");
        if (hidden) {
            ShowWindow(Hwnd(), SW_HIDE);
        }
        test::MoveForegroundElsewhere(other.Handle());
        // Without this check Show could pass by doing nothing, the window being in the foreground
        // already.
        ASSERT_NE(GetForegroundWindow(), Hwnd());

        ASSERT_TRUE(half.Show());
        test::PumpMessages();
        EXPECT_TRUE(IsWindowVisible(Hwnd()));
        EXPECT_EQ(GetForegroundWindow(), Hwnd());

        ASSERT_TRUE(half.Focus());
        EXPECT_EQ(GetFocus(), Hwnd());
    }
}

TEST_F(WindowStateTest, HalfOnAChildWindowActsOnItsTopLevelAndFocusesTheChild) {
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, Hwnd(),
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    WindowManagerHalf childHalf(child);
    EXPECT_EQ(childHalf.TopLevelWindow(), Hwnd());
    ASSERT_TRUE(childHalf.SetSize({700, 500}));
    EXPECT_EQ(WindowBox(Hwnd()), (Box{60, 70, 700, 500}));

    test::TestWindow other(L"other", {0, 0, 300, 200});
    test::MoveForegroundElsewhere(other.Handle());
    ASSERT_TRUE(childHalf.Focus());
    test::PumpMessages();
    // The keyboard goes to the child, but the active window is its top-level one, as a child
    // window cannot be active.
    EXPECT_EQ(GetFocus(), child);
    EXPECT_EQ(GetActiveWindow(), Hwnd());
}

TEST_F(WindowStateTest, NoAnswersOnceTheWindowIsGone) {
    // The half outlives its window here and keeps a dead handle. Queries such as Size, Position
    // and Title must then come back empty, and the setters must report failure.
    DestroyWindow(Hwnd());
    EXPECT_FALSE(half.IsFullScreen());
    EXPECT_FALSE(half.IsMaximized());
    EXPECT_FALSE(half.IsMinimized());
    EXPECT_FALSE(half.Size());
    EXPECT_FALSE(half.Position());
    EXPECT_FALSE(half.Title());
    EXPECT_FALSE(half.SetFullScreen(true));
    EXPECT_FALSE(half.Unmaximize());
    EXPECT_FALSE(half.Restore());
    EXPECT_FALSE(half.SetSize({1280, 820}));
    EXPECT_FALSE(half.SetPosition({0, 0}));
    EXPECT_FALSE(half.SetMinimumSize({1024, 700}));
    EXPECT_FALSE(half.SetTitle("Mivo CRM"));
    EXPECT_FALSE(half.Show());
    EXPECT_FALSE(half.Focus());
}

// Arriving on a display of another DPI, the window gets WM_DPICHANGED and the host applies the
// system's suggested rectangle. Wine sends none, so the window here does the same on its own,
// once, in answer to the move.
WNDPROC testWindowProcedure = nullptr;
bool suggestOnce = false;

LRESULT CALLBACK ApplySuggestedRectangleOnce(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
    if (message == WM_WINDOWPOSCHANGED && suggestOnce) {
        // Cleared before the call below, which sends WM_WINDOWPOSCHANGED again; otherwise the
        // procedure would keep calling itself.
        suggestOnce = false;
        // Runs while the half's own move is still in progress, so that move ends with the window
        // at 10, 20 and 300 by 200 instead of where it was sent.
        SetWindowPos(window, nullptr, 10, 20, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return CallWindowProcW(testWindowProcedure, window, message, wparam, lparam);
}

TEST(WindowMoveTest, TheWantedRectangleWinsOverTheSystemsSuggestedOne) {
    test::TestWindow window(L"suggested", {50, 50, 850, 650});
    WindowManagerHalf half(window.Handle());
    testWindowProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        window.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ApplySuggestedRectangleOnce)));
    // Armed only once the window and the procedure are in place, so that the answer is spent on
    // the move under test.
    suggestOnce = true;

    ASSERT_TRUE(half.SetPosition({120, 80}));
    // Shows that the interfering move took place; without it the rectangle below would prove
    // nothing.
    EXPECT_FALSE(suggestOnce) << "the window did not answer the move";
    // The size matters as much as the position: SetPosition names only 120, 80, yet the 800 by 600
    // from before the move must be back too.
    EXPECT_EQ(WindowBox(window.Handle()), (Box{120, 80, 800, 600}));
}

} // namespace
} // namespace mivo::win32

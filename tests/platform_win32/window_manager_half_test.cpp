#include "host_test_support.h"
#include "test_window.h"
#include "wide_text.h"
#include "window_manager_half.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mivo::win32 {
namespace {

using test::Box;
using test::windowBox;

UINT testDpi = kDefaultDpi;
UINT windowDpi(HWND) {
    return testDpi;
}
UINT monitorDpi(HMONITOR) {
    return testDpi;
}

Box boxOf(const RECT& rect) {
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

class WindowScalingTest : public testing::TestWithParam<UINT> {
protected:
    WindowScalingTest() {
        testDpi = GetParam();
        window.offerMessagesTo(&half);
    }

    int physical(double logical) const { return static_cast<int>(std::lround(logical * scale)); }

    const double scale = GetParam() / 96.0;
    test::TestWindow window{L"scaling", {50, 50, 850, 650}};
    WindowManagerHalf half{window.handle(), {windowDpi, monitorDpi}};
};

TEST_P(WindowScalingTest, SizeAndPositionAreLogicalPixels) {
    ASSERT_TRUE(half.setSize({1280, 820}));
    EXPECT_EQ(windowBox(window.handle()), (Box{50, 50, physical(1280), physical(820)}));
    EXPECT_EQ(half.size(), (LogicalSize{1280, 820}));

    ASSERT_TRUE(half.setPosition({100.5, 40}));
    EXPECT_EQ(windowBox(window.handle()),
              (Box{physical(100.5), physical(40), physical(1280), physical(820)}));
    const std::optional<LogicalPoint> position = half.position();
    ASSERT_TRUE(position);
    EXPECT_NEAR(position->x, 100.5, 0.5 / scale);
    EXPECT_DOUBLE_EQ(position->y, 40);
}

TEST_P(WindowScalingTest, MinimumSizeHoldsWhenTheWindowIsShrunk) {
    HWND hwnd = window.handle();
    const UINT keep = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(hwnd, nullptr, 0, 0, 600, 400, keep);
    ASSERT_EQ(windowBox(hwnd).width, 600) << "the window shrinks freely without a minimum";

    ASSERT_TRUE(half.setMinimumSize({1024, 700}));
    EXPECT_EQ(windowBox(hwnd), (Box{50, 50, physical(1024), physical(700)}))
        << "a smaller window grows to the new minimum";

    SetWindowPos(hwnd, nullptr, 0, 0, 300, 200, keep);
    EXPECT_EQ(windowBox(hwnd), (Box{50, 50, physical(1024), physical(700)}));

    ASSERT_TRUE(half.setSize({1100, 750}));
    EXPECT_EQ(windowBox(hwnd), (Box{50, 50, physical(1100), physical(750)}));
    ASSERT_TRUE(half.setSize({900, 750}));
    EXPECT_EQ(windowBox(hwnd).width, physical(1024));
}

INSTANTIATE_TEST_SUITE_P(Dpi, WindowScalingTest, testing::Values(96u, 120u, 144u),
                         [](const auto& info) { return std::to_string(info.param); });

// With the system's DPI, which for this executable (no manifest, so not DPI-aware) is 96.
class WindowStateTest : public testing::Test {
protected:
    WindowStateTest() { window.offerMessagesTo(&half); }

    HWND hwnd() const { return window.handle(); }
    bool hasFrame() const {
        return (GetWindowLongPtrW(hwnd(), GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
    }

    test::TestWindow window{L"state", {60, 70, 860, 670}};
    WindowManagerHalf half{window.handle()};
    const Box normal{60, 70, 800, 600};
};

TEST_F(WindowStateTest, UnmaximiseGivesTheNormalFrameBack) {
    EXPECT_EQ(half.isMaximized(), false);
    ShowWindow(hwnd(), SW_MAXIMIZE);
    EXPECT_EQ(half.isMaximized(), true);
    ASSERT_TRUE(half.unmaximize());
    EXPECT_EQ(half.isMaximized(), false);
    EXPECT_EQ(windowBox(hwnd()), normal);
}

TEST_F(WindowStateTest, RestoreBringsAMinimisedWindowBack) {
    EXPECT_EQ(half.isMinimized(), false);
    ShowWindow(hwnd(), SW_MINIMIZE);
    EXPECT_EQ(half.isMinimized(), true);
    ASSERT_TRUE(half.restore());
    EXPECT_EQ(half.isMinimized(), false);
    EXPECT_TRUE(IsWindowVisible(hwnd()));
    EXPECT_EQ(windowBox(hwnd()), normal);
}

TEST_F(WindowStateTest, FullScreenCoversTheMonitorUntilLeft) {
    EXPECT_EQ(half.isFullScreen(), false);
    ASSERT_TRUE(half.setFullScreen(true));
    EXPECT_EQ(half.isFullScreen(), true);
    EXPECT_EQ(windowBox(hwnd()), boxOf(test::monitorRect(hwnd())));
    EXPECT_FALSE(hasFrame());

    ASSERT_TRUE(half.setFullScreen(false));
    EXPECT_EQ(half.isFullScreen(), false);
    EXPECT_TRUE(hasFrame());
    EXPECT_EQ(windowBox(hwnd()), normal);
}

TEST_F(WindowStateTest, LeavingFullScreenReturnsToMaximised) {
    ShowWindow(hwnd(), SW_MAXIMIZE);
    ASSERT_TRUE(half.setFullScreen(true));
    EXPECT_EQ(half.isMaximized(), false);
    ASSERT_TRUE(half.setFullScreen(false));
    EXPECT_EQ(half.isMaximized(), true);
    ASSERT_TRUE(half.unmaximize());
    EXPECT_EQ(windowBox(hwnd()), normal);
}

TEST_F(WindowStateTest, FullScreenMadeElsewhereGetsItsFrameBack) {
    SetWindowLongPtrW(hwnd(), GWL_STYLE, GetWindowLongPtrW(hwnd(), GWL_STYLE) & ~WS_CAPTION);
    const RECT monitor = test::monitorRect(hwnd());
    SetWindowPos(hwnd(), nullptr, monitor.left, monitor.top, monitor.right - monitor.left,
                 monitor.bottom - monitor.top, SWP_NOZORDER | SWP_FRAMECHANGED);
    EXPECT_EQ(half.isFullScreen(), true);

    ASSERT_TRUE(half.setFullScreen(false));
    EXPECT_EQ(half.isFullScreen(), false);
    EXPECT_TRUE(hasFrame());
}

TEST_F(WindowStateTest, FramedWindowOverTheWholeMonitorIsNotFullScreen) {
    const RECT monitor = test::monitorRect(hwnd());
    SetWindowPos(hwnd(), nullptr, monitor.left, monitor.top, monitor.right - monitor.left,
                 monitor.bottom - monitor.top, SWP_NOZORDER);
    EXPECT_EQ(half.isFullScreen(), false);
}

TEST_F(WindowStateTest, TitleTakesUtf8) {
    const std::string title = "Mivo CRM \xE2\x80\x94 \xE0\xA4\xAE\xE0\xA4\xBF";
    ASSERT_TRUE(half.setTitle(title));
    wchar_t text[64] = {};
    GetWindowTextW(hwnd(), text, 64);
    EXPECT_EQ(std::wstring(text), L"Mivo CRM \u2014 \u092E\u093F");
    EXPECT_EQ(half.title(), title);
}

TEST_F(WindowStateTest, ShowMakesTheWindowTheForegroundWindow) {
    test::TestWindow other(L"other", {0, 0, 300, 200});
    for (const bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "hidden" : "visible behind another window");
        if (hidden) {
            ShowWindow(hwnd(), SW_HIDE);
        }
        test::moveForegroundElsewhere(other.handle());
        ASSERT_NE(GetForegroundWindow(), hwnd());

        ASSERT_TRUE(half.show());
        test::pumpMessages();
        EXPECT_TRUE(IsWindowVisible(hwnd()));
        EXPECT_EQ(GetForegroundWindow(), hwnd());

        ASSERT_TRUE(half.focus());
        EXPECT_EQ(GetFocus(), hwnd());
    }
}

TEST_F(WindowStateTest, HalfOnAChildWindowActsOnItsTopLevelAndFocusesTheChild) {
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, hwnd(),
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    WindowManagerHalf childHalf(child);
    EXPECT_EQ(childHalf.topLevelWindow(), hwnd());
    ASSERT_TRUE(childHalf.setSize({700, 500}));
    EXPECT_EQ(windowBox(hwnd()), (Box{60, 70, 700, 500}));

    test::TestWindow other(L"other", {0, 0, 300, 200});
    test::moveForegroundElsewhere(other.handle());
    ASSERT_TRUE(childHalf.focus());
    test::pumpMessages();
    EXPECT_EQ(GetFocus(), child);
    EXPECT_EQ(GetActiveWindow(), hwnd());
}

TEST_F(WindowStateTest, NoAnswersOnceTheWindowIsGone) {
    DestroyWindow(hwnd());
    EXPECT_FALSE(half.isFullScreen());
    EXPECT_FALSE(half.isMaximized());
    EXPECT_FALSE(half.isMinimized());
    EXPECT_FALSE(half.size());
    EXPECT_FALSE(half.position());
    EXPECT_FALSE(half.title());
    EXPECT_FALSE(half.setFullScreen(true));
    EXPECT_FALSE(half.unmaximize());
    EXPECT_FALSE(half.restore());
    EXPECT_FALSE(half.setSize({1280, 820}));
    EXPECT_FALSE(half.setPosition({0, 0}));
    EXPECT_FALSE(half.setMinimumSize({1024, 700}));
    EXPECT_FALSE(half.setTitle("Mivo CRM"));
    EXPECT_FALSE(half.show());
    EXPECT_FALSE(half.focus());
}

} // namespace
} // namespace mivo::win32

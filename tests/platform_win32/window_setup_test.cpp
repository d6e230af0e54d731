// The module's window setup, run step by step through the halves that the real host window
// registered with the (stand-in) engine.
#include "engine_window.h"
#include "half_registration.h"
#include "host_test_support.h"
#include "standin_control.h"
#include "test_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace mivo::win32 {
namespace {

namespace standin = engine::standin;
using test::Box;
using test::windowBox;

bool contains(const DisplayInfo& display, LogicalPoint point) {
    const LogicalPoint corner = display.visibleArea.topLeft;
    return point.x >= corner.x && point.x < corner.x + display.bounds.size.width &&
           point.y >= corner.y && point.y < corner.y + display.bounds.size.height;
}

void centre(WindowManagerHalf& windowManager, const ScreenInformation& screens) {
    const std::optional<LogicalSize> size = windowManager.size();
    const std::optional<DisplayInfo> primary = screens.primaryDisplay();
    const std::vector<DisplayInfo> displays = screens.allDisplays();
    const std::optional<LogicalPoint> pointer = screens.cursorScreenPoint();
    ASSERT_TRUE(size && primary && !displays.empty() && pointer);
    DisplayInfo chosen = *primary;
    for (const DisplayInfo& display : displays) {
        if (contains(display, *pointer)) {
            chosen = display;
            break;
        }
    }
    const LogicalRect area = chosen.visibleArea;
    ASSERT_TRUE(
        windowManager.setPosition({area.topLeft.x + (area.size.width - size->width) / 2,
                                   area.topLeft.y + (area.size.height - size->height) / 2}));
}

void runWindowSetup(WindowManagerHalf& windowManager, const ScreenInformation& screens) {
    if (windowManager.isFullScreen() == true) {
        ASSERT_TRUE(windowManager.setFullScreen(false));
    }
    if (windowManager.isMaximized() == true) {
        ASSERT_TRUE(windowManager.unmaximize());
    }
    if (windowManager.isMinimized() == true) {
        ASSERT_TRUE(windowManager.restore());
    }
    ASSERT_TRUE(windowManager.setSize({1280, 820}));
    ASSERT_NO_FATAL_FAILURE(centre(windowManager, screens));
    ASSERT_TRUE(windowManager.setMinimumSize({1024, 700}));
    ASSERT_TRUE(windowManager.setTitle("Mivo CRM"));
    if (windowManager.isMinimized() == true) {
        ASSERT_TRUE(windowManager.restore());
    }
    ASSERT_TRUE(windowManager.show());
    ASSERT_TRUE(windowManager.focus());
}

enum class StartState { Normal, Maximised, Minimised, FullScreen };

class WindowSetupTest : public testing::TestWithParam<StartState> {
protected:
    void SetUp() override {
        standin::reset();
        window = std::make_unique<host::EngineWindow>(project);
        ASSERT_TRUE(window->Open(L"Mivo CRM Desktop", {10, 10}, {1280, 720}));
        hwnd = test::findHostWindow(L"Mivo CRM Desktop");
        ASSERT_NE(hwnd, nullptr);
        ASSERT_TRUE(test::pumpUntil([&] { return IsWindowVisible(hwnd) != FALSE; }));
    }

    void TearDown() override {
        window.reset();
        test::pumpMessages();
        standin::reset();
    }

    engine::EngineProject project{L"data"};
    std::unique_ptr<host::EngineWindow> window;
    HWND hwnd = nullptr;
};

TEST_P(WindowSetupTest, CentredTitledShownAndFocusedWithItsMinimumSize) {
    WindowManagerHalf* windowManager = RegisteredWindowManager();
    ScreenInformation* screens = RegisteredScreenInformation();
    ASSERT_NE(windowManager, nullptr);
    ASSERT_NE(screens, nullptr);
    ASSERT_EQ(windowManager->topLevelWindow(), hwnd);

    switch (GetParam()) {
    case StartState::Normal:
        break;
    case StartState::Maximised:
        ShowWindow(hwnd, SW_MAXIMIZE);
        break;
    case StartState::Minimised:
        ShowWindow(hwnd, SW_MINIMIZE);
        break;
    case StartState::FullScreen:
        ASSERT_TRUE(windowManager->setFullScreen(true));
        break;
    }
    test::TestWindow other(L"other", {0, 0, 300, 200});
    test::moveForegroundElsewhere(other.handle());
    ASSERT_TRUE(SetCursorPos(700, 500));

    ASSERT_NO_FATAL_FAILURE(runWindowSetup(*windowManager, *screens));
    test::pumpMessages();

    const RECT work = test::monitorWorkArea(hwnd);
    const Box expected{
        work.left + static_cast<int>(std::lround((work.right - work.left - 1280) / 2.0)),
        work.top + static_cast<int>(std::lround((work.bottom - work.top - 820) / 2.0)), 1280, 820};
    EXPECT_EQ(windowBox(hwnd), expected);
    wchar_t title[32] = {};
    GetWindowTextW(hwnd, title, 32);
    EXPECT_EQ(std::wstring(title), L"Mivo CRM");
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_FALSE(IsIconic(hwnd));
    EXPECT_FALSE(IsZoomed(hwnd));
    EXPECT_EQ(GetForegroundWindow(), hwnd);
    EXPECT_EQ(GetFocus(), standin::viewWindow()) << "the engine's view has the keyboard";

    // The user shrinks the window: the host hands WM_GETMINMAXINFO to the engine, whose
    // delegate is the half's.
    SetWindowPos(hwnd, nullptr, 0, 0, 600, 400, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(windowBox(hwnd), (Box{expected.x, expected.y, 1024, 700}));
}

std::string startStateName(const testing::TestParamInfo<StartState>& info) {
    constexpr const char* kNames[] = {"Normal", "Maximised", "Minimised", "FullScreen"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(StartStates, WindowSetupTest,
                         testing::Values(StartState::Normal, StartState::Maximised,
                                         StartState::Minimised, StartState::FullScreen),
                         startStateName);

} // namespace
} // namespace mivo::win32

// The module's window setup end to end on Win32: the real host window with the stand-in engine
// registers the halves, and the setup's shared steps run through them. The display server of
// scripts/test-windows has two screens side by side.
#include "engine_window.h"
#include "half_registration.h"
#include "host_test_support.h"
#include "standin_control.h"
#include "test_window.h"
#include "window_setup_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace mivo::win32 {
namespace {

namespace standin = engine::standin;
using test::Box;
using test::WindowBox;

struct Monitor {
    RECT bounds;
    RECT work;
    bool primary;
};

std::vector<Monitor> Monitors() {
    std::vector<Monitor> monitors;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM context) -> BOOL {
            MONITORINFO info{};
            info.cbSize = sizeof(info);
            GetMonitorInfoW(monitor, &info);
            reinterpret_cast<std::vector<Monitor>*>(context)->push_back(
                {info.rcMonitor, info.rcWork, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

const Monitor* FindMonitor(bool primary) {
    static const std::vector<Monitor> monitors = Monitors();
    for (const Monitor& monitor : monitors) {
        if (monitor.primary == primary) {
            return &monitor;
        }
    }
    return nullptr;
}

Box CentredOn(const RECT& work, int width, int height) {
    return {work.left + static_cast<int>(std::lround((work.right - work.left - width) / 2.0)),
            work.top + static_cast<int>(std::lround((work.bottom - work.top - height) / 2.0)),
            width, height};
}

// The primary display's DPI for the mixed case; the others are at 100 %.
UINT g_primaryDpi = 144;

// g_primaryDpi on the primary display and 100 % on the others; a window has its display's.
UINT MixedMonitorDpi(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(monitor, &info);
    return (info.dwFlags & MONITORINFOF_PRIMARY) != 0 ? g_primaryDpi : 96;
}
UINT MixedWindowDpi(HWND window) {
    return MixedMonitorDpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

class WindowSetupFixture {
protected:
    void OpenHostWindow() {
        standin::Reset();
        window = std::make_unique<host::EngineWindow>(project);
        ASSERT_TRUE(window->Open(L"Mivo CRM Desktop", {10, 10}, {1280, 720}));
        hwnd = test::FindHostWindow(L"Mivo CRM Desktop");
        ASSERT_NE(hwnd, nullptr);
        ASSERT_TRUE(test::PumpUntil([&] { return IsWindowVisible(hwnd) != FALSE; }));
        ASSERT_NE(RegisteredWindowManager(), nullptr);
        ASSERT_NE(RegisteredScreenInformation(), nullptr);
        ASSERT_EQ(RegisteredWindowManager()->TopLevelWindow(), hwnd);
    }

    void CloseHostWindow() {
        window.reset();
        test::PumpMessages();
        standin::Reset();
    }

    // Another window has the foreground, and the pointer is where the user is.
    void RunSetup(WindowManagerHalf& windowManager, const ScreenInformation& screens,
                  POINT pointer) {
        test::TestWindow other(L"other", {0, 0, 300, 200});
        test::MoveForegroundElsewhere(other.Handle());
        ASSERT_TRUE(SetCursorPos(pointer.x, pointer.y));
        ASSERT_TRUE(test::RunWindowSetup(windowManager, screens));
        test::PumpMessages();
    }

    engine::EngineProject project{L"data"};
    std::unique_ptr<host::EngineWindow> window;
    HWND hwnd = nullptr;
};

enum class StartState { Normal, Maximised, Minimised, FullScreen };

class WindowSetupTest : public WindowSetupFixture, public testing::TestWithParam<StartState> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenHostWindow()); }
    void TearDown() override { CloseHostWindow(); }
};

TEST_P(WindowSetupTest, CentredTitledShownAndFocusedWithItsMinimumSize) {
    WindowManagerHalf& windowManager = *RegisteredWindowManager();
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
        ASSERT_TRUE(windowManager.SetFullScreen(true));
        break;
    }
    ASSERT_NO_FATAL_FAILURE(RunSetup(windowManager, *RegisteredScreenInformation(), {700, 500}));

    const Box expected = CentredOn(test::MonitorWorkArea(hwnd), 1280, 820);
    EXPECT_EQ(WindowBox(hwnd), expected);
    wchar_t title[32] = {};
    GetWindowTextW(hwnd, title, 32);
    EXPECT_EQ(std::wstring(title), L"Mivo CRM");
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_FALSE(IsIconic(hwnd));
    EXPECT_FALSE(IsZoomed(hwnd));
    EXPECT_EQ(GetForegroundWindow(), hwnd);
    EXPECT_EQ(GetFocus(), standin::ViewWindow()) << "the engine's view has the keyboard";

    // The user shrinks the window: the host hands WM_GETMINMAXINFO to the engine, whose
    // delegate is the half's.
    SetWindowPos(hwnd, nullptr, 0, 0, 600, 400, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(WindowBox(hwnd), (Box{expected.x, expected.y, 1024, 700}));
}

std::string StartStateName(const testing::TestParamInfo<StartState>& info) {
    constexpr const char* kNames[] = {"Normal", "Maximised", "Minimised", "FullScreen"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(StartStates, WindowSetupTest,
                         testing::Values(StartState::Normal, StartState::Maximised,
                                         StartState::Minimised, StartState::FullScreen),
                         StartStateName);

// Which display the pointer is on, and the scale of the primary display (the others at 100 %).
struct TwoDisplaysRow {
    const char* name;
    bool pointerOnPrimary;
    UINT primaryDpi;
};

class TwoDisplaysTest : public WindowSetupFixture, public testing::TestWithParam<TwoDisplaysRow> {
protected:
    void SetUp() override {
        ASSERT_GE(GetSystemMetrics(SM_CMONITORS), 2)
            << "needs the two-screen display of scripts/test-windows";
        ASSERT_NO_FATAL_FAILURE(OpenHostWindow());
    }
    void TearDown() override { CloseHostWindow(); }
};

TEST_P(TwoDisplaysTest, TheWindowLandsCentredOnTheDisplayUnderThePointerAtItsScale) {
    const TwoDisplaysRow& row = GetParam();
    const Monitor* target = FindMonitor(row.pointerOnPrimary);
    ASSERT_NE(target, nullptr);
    // The host opened the window on the primary display.
    ASSERT_EQ(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONULL),
              MonitorFromPoint({FindMonitor(true)->bounds.left, FindMonitor(true)->bounds.top},
                               MONITOR_DEFAULTTONULL));

    // Wine gives every display the same DPI; the mixed case gets its DPIs injected into halves
    // on the same host window, the way the registered ones are made.
    g_primaryDpi = row.primaryDpi;
    const DpiSource dpi =
        row.primaryDpi == 96 ? SystemDpiSource() : DpiSource{MixedWindowDpi, MixedMonitorDpi};
    WindowManagerHalf windowManager(standin::ViewWindow(), dpi);
    ScreenInformation screens(dpi);
    const POINT pointer{target->work.left + 100, target->work.top + 100};
    ASSERT_NO_FATAL_FAILURE(RunSetup(windowManager, screens, pointer));

    // Shrunk to the work area where the start size at the display's scale does not fit.
    const double scale = row.pointerOnPrimary ? row.primaryDpi / 96.0 : 1.0;
    const RECT& work = target->work;
    const Box expected =
        CentredOn(work, std::min<int>(std::lround(1280 * scale), work.right - work.left),
                  std::min<int>(std::lround(820 * scale), work.bottom - work.top));
    EXPECT_EQ(WindowBox(hwnd), expected);
    EXPECT_EQ(test::MonitorWorkArea(hwnd).left, target->work.left) << "on the wanted display";
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(GetForegroundWindow(), hwnd);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TwoDisplaysTest,
    testing::Values(TwoDisplaysRow{"PointerOnTheSecondDisplay", false, 96},
                    TwoDisplaysRow{"PointerOnThePrimaryDisplay", true, 96},
                    TwoDisplaysRow{"PointerOnTheSecondDisplayPrimaryAt150", false, 144},
                    TwoDisplaysRow{"PointerOnThePrimaryDisplayAt150", true, 144},
                    // 2560 by 1600 at 250 % is a work area of at most 1024 by 640 logical
                    // pixels: smaller than the start size and than the minimum size.
                    TwoDisplaysRow{"PointerOnThePrimaryDisplayAt250", true, 240}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo::win32

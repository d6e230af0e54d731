// The window's state kept at close and put back at the next start on Win32: the real host
// window with the stand-in engine, the halves on the two screens of scripts/test-windows, and
// the module's state file and placement rule.
#include "engine_window.h"
#include "half_registration.h"
#include "host_test_support.h"
#include "private_file.h"
#include "standin_control.h"
#include "test_files.h"
#include "test_window.h"
#include "window_setup_runner.h"
#include "window_state_file.h"
#include "window_state_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

namespace mivo::win32 {
namespace {

namespace standin = engine::standin;
using test::Box;
using test::WindowBox;

UINT g_primaryDpi = 96;

// g_primaryDpi on the primary display and 100 % on the other, as Wine cannot give them.
UINT MixedMonitorDpi(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(monitor, &info);
    return (info.dwFlags & MONITORINFOF_PRIMARY) != 0 ? g_primaryDpi : 96;
}
UINT MixedWindowDpi(HWND window) {
    return MixedMonitorDpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

struct Screen {
    RECT work;
    std::string name;
};

Screen ScreenOf(bool primary) {
    Screen found{};
    for (const DisplayInfo& display : ScreenInformation().AllDisplays()) {
        if (display.primary == primary) {
            const LogicalRect& area = display.visibleArea;
            found = {{static_cast<LONG>(area.topLeft.x), static_cast<LONG>(area.topLeft.y),
                      static_cast<LONG>(area.topLeft.x + area.size.width),
                      static_cast<LONG>(area.topLeft.y + area.size.height)},
                     display.name};
        }
    }
    return found;
}

Box CentredOn(const RECT& work, int width, int height) {
    return {work.left + static_cast<int>(std::lround((work.right - work.left - width) / 2.0)),
            work.top + static_cast<int>(std::lround((work.bottom - work.top - height) / 2.0)),
            width, height};
}

class WindowStateFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(GetSystemMetrics(SM_CMONITORS), 2)
            << "needs the two-screen display of scripts/test-windows";
    }
    void TearDown() override {
        Close();
        g_primaryDpi = 96;
    }

    // A start of the program: the host's window, then the setup with what the folder holds.
    void Start(POINT pointer) {
        standin::Reset();
        window = std::make_unique<host::EngineWindow>(project);
        ASSERT_TRUE(window->Open(L"Mivo CRM Desktop", {10, 10}, {1280, 720}));
        hwnd = test::FindHostWindow(L"Mivo CRM Desktop");
        ASSERT_NE(hwnd, nullptr);
        ASSERT_TRUE(test::PumpUntil([&] { return IsWindowVisible(hwnd) != FALSE; }));
        const DpiSource dpi =
            g_primaryDpi == 96 ? SystemDpiSource() : DpiSource{MixedWindowDpi, MixedMonitorDpi};
        windowManager = std::make_unique<WindowManagerHalf>(standin::ViewWindow(), dpi);
        screens = std::make_unique<ScreenInformation>(dpi);
        stored = readWindowState(folder.Path());
        ASSERT_TRUE(SetCursorPos(pointer.x, pointer.y));
        ASSERT_TRUE(test::RunWindowSetup(*windowManager, *screens, stored.state));
        test::PumpMessages();
    }

    // The user closes the window: the module keeps its state first.
    void Close() {
        if (window == nullptr) {
            return;
        }
        EXPECT_TRUE(test::KeepWindowState(*windowManager, folder.Path()));
        windowManager.reset();
        window.reset();
        test::PumpMessages();
        standin::Reset();
    }

    test::ScratchFolder folder;
    engine::EngineProject project{L"data"};
    std::unique_ptr<host::EngineWindow> window;
    std::unique_ptr<WindowManagerHalf> windowManager;
    std::unique_ptr<ScreenInformation> screens;
    StoredWindowState stored;
    HWND hwnd = nullptr;
};

struct RoundTripRow {
    const char* name;
    bool onPrimary;
    bool maximised;
    UINT primaryDpi;
};

void PrintTo(const RoundTripRow& row, std::ostream* out) {
    *out << row.name;
}

class WindowStateRoundTripTest : public WindowStateFixture,
                                 public testing::WithParamInterface<RoundTripRow> {};

// Faults guarded against: the window back on the other screen or at its start size, a
// maximised window's screen rectangle kept instead of the one it goes back to, the wrong
// display's scale applied to the kept rectangle.
TEST_P(WindowStateRoundTripTest, TheNextStartFindsTheWindowWhereItWasLeft) {
    const RoundTripRow& row = GetParam();
    g_primaryDpi = row.primaryDpi;
    const Screen screen = ScreenOf(row.onPrimary);
    const Screen other = ScreenOf(!row.onPrimary);
    ASSERT_NO_FATAL_FAILURE(Start({other.work.left + 50, other.work.top + 50}));
    ASSERT_FALSE(stored.state.has_value());

    const Box left{screen.work.left + 210, screen.work.top + 130, 1100, 760};
    ASSERT_TRUE(SetWindowPos(hwnd, nullptr, left.x, left.y, left.width, left.height,
                             SWP_NOZORDER | SWP_NOACTIVATE));
    if (row.maximised) {
        ShowWindow(hwnd, SW_MAXIMIZE);
    }
    Close();

    // The pointer on the other screen: a first-start placement would land there.
    ASSERT_NO_FATAL_FAILURE(Start({other.work.left + 50, other.work.top + 50}));
    ASSERT_TRUE(stored.state.has_value());
    EXPECT_EQ(stored.state->screen, screen.name);
    EXPECT_EQ(IsZoomed(hwnd) != FALSE, row.maximised);
    EXPECT_EQ(test::MonitorWorkArea(hwnd).left, screen.work.left) << "on its screen";
    if (row.maximised) {
        ShowWindow(hwnd, SW_RESTORE);
    }
    EXPECT_EQ(WindowBox(hwnd), left);
}

INSTANTIATE_TEST_SUITE_P(
    Places, WindowStateRoundTripTest,
    testing::Values(RoundTripRow{"normalOnTheSecondScreen", false, false, 96},
                    RoundTripRow{"normalOnThePrimaryScreen", true, false, 96},
                    RoundTripRow{"maximisedOnTheSecondScreen", false, true, 96},
                    RoundTripRow{"maximisedOnThePrimaryScreen", true, true, 96},
                    RoundTripRow{"normalOnThePrimaryScreenAt150", true, false, 144},
                    RoundTripRow{"normalOnTheSecondScreenPrimaryAt150", false, false, 144}),
    [](const auto& info) { return std::string(info.param.name); });

struct StoredFileRow {
    const char* name;
    // The file's text, given the second screen's name.
    std::function<std::string(const std::string& secondScreen)> text;
    bool unreadable;
    bool centredOnSecondAtStoredSize; // else the first start's placement
};

void PrintTo(const StoredFileRow& row, std::ostream* out) {
    *out << row.name;
}

class WindowStateFileTest : public WindowStateFixture,
                            public testing::WithParamInterface<StoredFileRow> {};

// Faults guarded against: a damaged or foreign file stopping the start or placing the window
// from garbage, a window put on a screen that is gone, a kept place off its screen's work area.
TEST_P(WindowStateFileTest, AFileThatDoesNotFitGivesAPlaceThatDoes) {
    const StoredFileRow& row = GetParam();
    const Screen primary = ScreenOf(true);
    const Screen second = ScreenOf(false);
    ASSERT_TRUE(writePrivateFile(std::filesystem::path(folder.Path()) / kWindowStateFileName,
                                 row.text(second.name)));

    ASSERT_NO_FATAL_FAILURE(Start({primary.work.left + 100, primary.work.top + 100}));

    EXPECT_EQ(stored.unreadable, row.unreadable);
    EXPECT_FALSE(IsZoomed(hwnd));
    EXPECT_EQ(WindowBox(hwnd), row.centredOnSecondAtStoredSize
                                   ? CentredOn(second.work, 1000, 700)
                                   : CentredOn(primary.work, 1280, 820));
}

std::string StateText(const std::string& screen, double x, double y) {
    return windowStateText({screen, {{x, y}, {1000, 700}}, false});
}

INSTANTIATE_TEST_SUITE_P(
    Files, WindowStateFileTest,
    testing::Values(
        StoredFileRow{"screenGone",
                      [](const std::string&) { return StateText("\\\\.\\DISPLAY9", 2700, 100); },
                      false, false},
        StoredFileRow{"offTheRightOfItsScreen",
                      [](const std::string& second) { return StateText(second, 3900, 100); },
                      false, true},
        StoredFileRow{"aboveItsScreen",
                      [](const std::string& second) { return StateText(second, 2700, -50); },
                      false, true},
        StoredFileRow{"damaged", [](const std::string&) { return std::string("{\"version\":1,"); },
                      true, false},
        StoredFileRow{"anotherVersion",
                      [](const std::string& second) {
                          std::string text = StateText(second, 2700, 100);
                          return text.replace(text.find("\"version\":1"), 11, "\"version\":2");
                      },
                      true, false},
        StoredFileRow{"empty", [](const std::string&) { return std::string(); }, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The temporary file is moved over the old one: readers see the old state or the new one.
TEST(PrivateFileTest, ReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    test::ScratchFolder scratch;
    const std::filesystem::path folder = std::filesystem::path(scratch.Path()) / L"made";
    const std::filesystem::path file = folder / L"state.json";

    ASSERT_TRUE(writePrivateFile(file, "first, and longer than the second"));
    ASSERT_TRUE(writePrivateFile(file, "second"));

    EXPECT_EQ(readSmallFile(file, 100), std::optional<std::string>("second"));
    EXPECT_EQ(readSmallFile(file, 5), std::nullopt) << "larger than the bound";
    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().wstring());
    }
    EXPECT_EQ(names, std::vector<std::wstring>{L"state.json"});
}

TEST(PrivateFileTest, AFolderInTheFilesPlaceIsLeftAsItIs) {
    test::ScratchFolder scratch;
    const std::filesystem::path file = std::filesystem::path(scratch.Path()) / L"state.json";
    ASSERT_TRUE(CreateDirectoryW(file.wstring().c_str(), nullptr));

    EXPECT_FALSE(writePrivateFile(file, "state"));

    EXPECT_TRUE(test::FolderExists(file.wstring()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
} // namespace mivo::win32

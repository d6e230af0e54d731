// The notification icon of the real MivoCRM.exe, with the stand-in engine recording the icon's
// calls and its menu (Wine lists neither), the settings file and the Run key of the prefix.
#include "host_process.h"
#include "login_start.h"
#include "notification_icon.h"
#include "tray_menu.h"

#include "application_support_folder.h"
#include "start_in_tray.h"
#include "tray_settings.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace mivo::test {
namespace {

constexpr UINT kAnswerMilliseconds = 10000;
constexpr char kIconAdded[] = "add tip=Mivo CRM icon showtip message=32769 ok";

std::filesystem::path SettingsPath() {
    return std::filesystem::path(win32::ApplicationSupportFolder(*win32::RoamingAppDataFolder(),
                                                                 StandInHostExecutablePath())) /
           kTraySettingsFileName;
}

std::optional<LRESULT> Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(window, message, wparam, lparam, SMTO_NORMAL, kAnswerMilliseconds,
                            &answer) == 0) {
        return std::nullopt;
    }
    return static_cast<LRESULT>(answer);
}

// As the shell reports a click under version 4: the event in lparam's low word, the point in
// wparam.
void ClickIcon(HWND window, UINT event) {
    ASSERT_TRUE(Send(window, host::NotificationIcon::kCallbackMessage, MAKEWPARAM(200, 300),
                     MAKELPARAM(event, 1)));
}

// A left click: the button's messages, then the selection.
void LeftClickIcon(HWND window) {
    ClickIcon(window, WM_LBUTTONDOWN);
    ClickIcon(window, WM_LBUTTONUP);
    ClickIcon(window, NIN_SELECT);
}

void Choose(HWND window, UINT command) {
    ASSERT_TRUE(Send(window, WM_COMMAND, MAKEWPARAM(command, 0), 0));
}

NOTIFYICONDATAW IconOf(HWND window) {
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof(icon);
    icon.hWnd = window;
    icon.uID = host::NotificationIcon::kIconId;
    return icon;
}

// Asked of the shell itself: a change of nothing succeeds only for an icon it has.
bool IconPresent(HWND window) {
    NOTIFYICONDATAW icon = IconOf(window);
    return Shell_NotifyIconW(NIM_MODIFY, &icon) != FALSE;
}

std::vector<std::string> Lines(const RunningHost& host, const char* key) {
    return host.Report()[key];
}

bool Shown(HWND window) {
    return IsWindowVisible(window) && !IsIconic(window);
}

std::string Command(bool startInTray) {
    return std::string("\"") + std::filesystem::path(StandInHostExecutablePath()).string() + "\"" +
           (startInTray ? std::string(" ") + kStartInTrayArgument : "");
}

std::optional<std::string> LoginStart() {
    const std::optional<std::wstring> entry = win32::LoginStartEntry();
    if (!entry) {
        return std::nullopt;
    }
    return std::filesystem::path(*entry).string();
}

// Each test starts from the settings it writes, and leaves neither a settings file nor a Run
// value behind.
class NotificationAreaTest : public testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }

    static void Clean() {
        std::error_code ignored;
        std::filesystem::remove(SettingsPath(), ignored);
        win32::RemoveLoginStart();
    }
    static void WriteSettings(const TraySettings& settings) {
        std::filesystem::create_directories(SettingsPath().parent_path());
        std::ofstream(SettingsPath(), std::ios::binary) << traySettingsText(settings);
    }
    static std::string SettingsText() { return ReadWholeFile(SettingsPath().wstring()); }

    // A window of the test in front, so that showing the host's is the host's own doing.
    HWND Cover() {
        cover = CreateWindowExW(0, L"STATIC", L"cover", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                400, 300, nullptr, nullptr, nullptr, nullptr);
        SetForegroundWindow(cover);
        WaitUntil([&] { return GetForegroundWindow() == cover; });
        return cover;
    }
    ~NotificationAreaTest() override {
        if (cover != nullptr) {
            DestroyWindow(cover);
        }
    }

    HWND cover = nullptr;
};

// Faults guarded against: no icon (or one without the program's icon, tip or version 4, whose
// clicks then arrive in another form), an icon lost for good when Explorer restarts, and one
// left behind in the notification area after the program ended.
TEST_F(NotificationAreaTest, TheIconIsAddedAgainAfterExplorerRestartsAndRemovedAtTheEnd) {
    RunningHost host;
    ASSERT_TRUE(host.Started());
    HWND window = host.WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IconPresent(window));
    EXPECT_EQ(Lines(host, "tray"), (std::vector<std::string>{kIconAdded, "version 4 ok"}));

    // Sent for a change of scale or theme too, while the shell still has the icon.
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    ASSERT_TRUE(Send(window, taskbarCreated, 0, 0));
    EXPECT_TRUE(IconPresent(window));
    EXPECT_EQ(Lines(host, "tray").back(), "version 4 ok");

    // Explorer restarted: the new one has no icons.
    NOTIFYICONDATAW icon = IconOf(window);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &icon));
    ASSERT_FALSE(IconPresent(window));
    ASSERT_TRUE(Send(window, taskbarCreated, 0, 0));
    EXPECT_TRUE(IconPresent(window));

    // "Keep running" is off: the close ends the program, as before there was an icon.
    EXPECT_EQ(host.Close(), std::optional<DWORD>(0));
    EXPECT_EQ(Lines(host, "tray").back(), "delete ok");
}

struct MenuRow {
    const char* name;
    TraySettings settings;
    const char* entries;
};

void PrintTo(const MenuRow& row, std::ostream* out) {
    *out << row.name;
}

class TrayMenuTest : public NotificationAreaTest, public testing::WithParamInterface<MenuRow> {};

// Faults guarded against: checks that do not follow the settings, other texts than Linux's,
// and the menu opened without the program in the foreground (it then stays open when the user
// clicks elsewhere).
TEST_P(TrayMenuTest, TheMenuShowsTheFourEntriesWithTheSettingsChecked) {
    const MenuRow& row = GetParam();
    WriteSettings(row.settings);
    RunningHost host;
    ASSERT_TRUE(host.Started());
    HWND window = host.WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    Cover();

    ClickIcon(window, WM_RBUTTONDOWN);
    ClickIcon(window, WM_RBUTTONUP);
    ClickIcon(window, WM_CONTEXTMENU);
    EXPECT_EQ(Lines(host, "menu"), std::vector<std::string>{row.entries});
    EXPECT_EQ(Lines(host, "menu_foreground"), std::vector<std::string>{"yes"});

    Choose(window, host::kTrayQuit);
    EXPECT_EQ(host.WaitForExit(), std::optional<DWORD>(0));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TrayMenuTest,
    testing::Values(
        MenuRow{"defaults", {false, false},
                "[ ] Show Mivo CRM;[ ] Keep running when the window is closed;"
                "[ ] Start when I log in;[ ] Quit"},
        MenuRow{"keepRunning", {true, false},
                "[ ] Show Mivo CRM;[x] Keep running when the window is closed;"
                "[ ] Start when I log in;[ ] Quit"},
        MenuRow{"startAtLogin", {false, true},
                "[ ] Show Mivo CRM;[ ] Keep running when the window is closed;"
                "[x] Start when I log in;[ ] Quit"}),
    [](const auto& info) { return std::string(info.param.name); });

// Faults guarded against: a close that still ends the program (or stops the engine) with "Keep
// running" on, a left click that shows and hides again at once, no way back to a hidden
// window, and a Quit that leaves the run marker (the next start would report a crash).
TEST_F(NotificationAreaTest, KeepRunningHidesOnCloseTheIconShowsAndHidesAndQuitEnds) {
    WriteSettings({true, false});
    RunningHost host;
    ASSERT_TRUE(host.Started());
    HWND window = host.WaitForShownWindow();
    ASSERT_NE(window, nullptr);

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(window); }));
    EXPECT_TRUE(host.Running());
    EXPECT_TRUE(Lines(host, "event").empty());

    Cover();
    LeftClickIcon(window);
    EXPECT_TRUE(Shown(window));
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }));

    // In front already: the click puts it away.
    LeftClickIcon(window);
    EXPECT_FALSE(IsWindowVisible(window));
    LeftClickIcon(window);
    EXPECT_TRUE(Shown(window));

    // Minimised counts as not shown: the click restores it.
    ShowWindow(window, SW_MINIMIZE);
    LeftClickIcon(window);
    EXPECT_TRUE(Shown(window));

    Choose(window, host::kTrayQuit);
    EXPECT_EQ(host.WaitForExit(), std::optional<DWORD>(0));
    EXPECT_EQ(Lines(host, "event"), (std::vector<std::string>{"close", "stopped"}));
    EXPECT_FALSE(std::filesystem::exists(StandInHostRunMarkerPath()));
    EXPECT_EQ(Lines(host, "tray").back(), "delete ok");
    EXPECT_EQ(host.Output(), "");
}

// Fault guarded against: a hidden window that ignores the end of the session, so that the
// system kills the program with the engine still running.
TEST_F(NotificationAreaTest, TheEndOfTheSessionEndsAHiddenProgram) {
    WriteSettings({true, false});
    RunningHost host;
    ASSERT_TRUE(host.Started());
    HWND window = host.WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window); }));

    EXPECT_EQ(Send(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), std::optional<LRESULT>(TRUE));
    EXPECT_EQ(Send(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF), std::optional<LRESULT>(0));
    EXPECT_EQ(Lines(host, "event"), (std::vector<std::string>{"close", "stopped"}));
    EXPECT_FALSE(std::filesystem::exists(StandInHostRunMarkerPath()));
    EXPECT_EQ(host.WaitForExit(), std::optional<DWORD>(0));
}

struct HiddenStartRow {
    const char* name;
    bool keepRunning;
    const wchar_t* arguments;
    bool hidden;
};

void PrintTo(const HiddenStartRow& row, std::ostream* out) {
    *out << row.name;
}

class HiddenStartTest : public NotificationAreaTest,
                        public testing::WithParamInterface<HiddenStartRow> {};

// Faults guarded against: a start at login that opens the window anyway, a hidden start
// without "Keep running" (nothing would bring the window back after its close), a link taken
// for the switch, and a second start that leaves the hidden window hidden.
TEST_P(HiddenStartTest, OnlyTheSwitchWithKeepRunningStartsHiddenAndASecondStartShows) {
    const HiddenStartRow& row = GetParam();
    WriteSettings({row.keepRunning, false});
    HostLaunch launch;
    launch.arguments = row.arguments;
    RunningHost host(launch);
    ASSERT_TRUE(host.Started());
    HWND window = host.WaitForWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(host.WaitForReport([](const HostReport& report) { return report.count("frame"); }));
    EXPECT_EQ(IsWindowVisible(window) == FALSE, row.hidden);

    Cover();
    HostLaunch second;
    second.closeWhenShown = false;
    const HostRun run = RunHostExecutable(second);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(Shown(window));
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }));

    Choose(window, host::kTrayQuit);
    EXPECT_EQ(host.WaitForExit(), std::optional<DWORD>(0));
}

INSTANTIATE_TEST_SUITE_P(
    Starts, HiddenStartTest,
    testing::Values(
        HiddenStartRow{"atLoginKeepingRunning", true, L"--mivo-start-in-tray", true},
        HiddenStartRow{"atLoginNotKeepingRunning", false, L"--mivo-start-in-tray", false},
        HiddenStartRow{"plainKeepingRunning", true, L"", false},
        HiddenStartRow{"oldSwitchKeepingRunning", true, L"--hidden", false},
        HiddenStartRow{"linkNamedLikeTheSwitch", true, L"mivo-crm:--mivo-start-in-tray", false},
        HiddenStartRow{"switchAfterEndOfOptions", true, L"-- --mivo-start-in-tray", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Faults guarded against: a setting the menu changes but the file does not keep, a Run value
// that does not follow "Keep running" (the login start would open a window, or hide one with
// nothing to bring it back), and one left behind when the entry is unticked.
TEST_F(NotificationAreaTest, TheMenuKeepsTheSettingsFileAndTheRunValueInStep) {
    RunningHost host;
    ASSERT_TRUE(host.Started());
    HWND window = host.WaitForShownWindow();
    ASSERT_NE(window, nullptr);

    Choose(window, host::kTrayStartAtLogin);
    EXPECT_EQ(SettingsText(), traySettingsText({false, true}));
    EXPECT_EQ(LoginStart(), Command(false));

    Choose(window, host::kTrayKeepRunning);
    EXPECT_EQ(SettingsText(), traySettingsText({true, true}));
    EXPECT_EQ(LoginStart(), Command(true));

    Choose(window, host::kTrayStartAtLogin);
    EXPECT_EQ(SettingsText(), traySettingsText({true, false}));
    EXPECT_EQ(LoginStart(), std::nullopt);

    Choose(window, host::kTrayKeepRunning);
    EXPECT_EQ(SettingsText(), traySettingsText({false, false}));
    EXPECT_EQ(LoginStart(), std::nullopt);

    // The menu's "Show" brings a minimised window back.
    ShowWindow(window, SW_MINIMIZE);
    Choose(window, host::kTrayShow);
    EXPECT_TRUE(Shown(window));

    EXPECT_EQ(host.Close(), std::optional<DWORD>(0));
}

} // namespace
} // namespace mivo::test

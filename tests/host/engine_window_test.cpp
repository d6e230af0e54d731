#include "call_recorders.h"
#include "engine_api.h"
#include "engine_window.h"
#include "half_registration.h"
#include "host_test_support.h"
#include "standin_control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace mivo::host {
namespace {

namespace standin = engine::standin;
using test::Box;
using test::ChildBox;
using test::ClientBox;
using test::FindHostWindow;
using test::WindowBox;

class EngineWindowTest : public testing::Test {
protected:
    void SetUp() override { standin::Reset(); }
    void TearDown() override {
        window.reset();
        test::PumpMessages();
        standin::Reset();
    }

    // Finds the window by its title, so a test gives a title of its own. A failed Open is recorded
    // with EXPECT because ASSERT cannot be used in a function that returns a value.
    HWND Open(const wchar_t* title) {
        window = std::make_unique<EngineWindow>(project);
        EXPECT_TRUE(window->Open(title, {10, 10}, {1280, 720}));
        return FindHostWindow(title);
    }

    static bool Shown(HWND hwnd) { return IsWindowVisible(hwnd) != FALSE; }

    // Read when Open builds the window, so a test that needs another project must assign it before
    // that. Being declared ahead of the window, it is also destroyed after it.
    engine::EngineProject project{L"data"};
    std::unique_ptr<EngineWindow> window;
};

TEST_F(EngineWindowTest, StaysHiddenUntilTheFirstFrameThenShowsNormal) {
    // Created before the window so that a show command given during opening would be recorded as
    // well.
    test::ShowWindowRecorder showCalls;
    standin::HoldFrames(true);
    HWND hwnd = Open(L"first frame");
    ASSERT_NE(hwnd, nullptr);
    test::PumpMessages();
    EXPECT_FALSE(Shown(hwnd));
    EXPECT_TRUE(showCalls.Commands(hwnd).empty());

    standin::HoldFrames(false);
    ASSERT_TRUE(test::PumpUntil([&] { return Shown(hwnd); }));
    // Pumped once more after the window is visible, so that a second, late show command would turn
    // up in the exact list compared next.
    test::PumpMessages();

    EXPECT_EQ(showCalls.Commands(hwnd), std::vector<int>{SW_SHOWNORMAL});
    EXPECT_FALSE(IsIconic(hwnd));
    EXPECT_FALSE(IsZoomed(hwnd));
    EXPECT_EQ(standin::GetCounters().nextFrameCallbacksRun, 1);
}

TEST_F(EngineWindowTest, AFrameBeforeTheCallbackWasSetStillShowsTheWindow) {
    standin::PresentFrameOnCreate(true);
    HWND hwnd = Open(L"early frame");
    ASSERT_NE(hwnd, nullptr);
    // The one frame was presented while the window was being created, before a callback was there
    // to hear of it: one frame, no callback run, window still hidden.
    EXPECT_EQ(standin::GetCounters().framesPresented, 1);
    EXPECT_EQ(standin::GetCounters().nextFrameCallbacksRun, 0);
    EXPECT_FALSE(Shown(hwnd));

    EXPECT_TRUE(test::PumpUntil([&] { return Shown(hwnd); }));
    // The count going from 1 to 2 shows that the window did not wait for a frame that had already
    // passed: another was presented, and that one showed it.
    EXPECT_EQ(standin::GetCounters().framesPresented, 2);
}

TEST_F(EngineWindowTest, StartsTheEngineAtTheClientSizeWithItsViewAsContent) {
    // With frames held the window stays hidden, so the size, parent and focus checked below come
    // from opening it and not from showing it.
    standin::HoldFrames(true);
    HWND hwnd = Open(L"view");
    HWND view = standin::ViewWindow();
    ASSERT_NE(view, nullptr);

    Box client = ClientBox(hwnd);
    SIZE started = standin::LastViewControllerSize();
    EXPECT_EQ(started.cx, client.width);
    EXPECT_EQ(started.cy, client.height);
    EXPECT_EQ(GetParent(view), hwnd);
    EXPECT_EQ(ChildBox(view), client);
    EXPECT_EQ(GetFocus(), view);
}

struct ProjectRow {
    const char* name;
    std::vector<std::string> arguments;
};

void PrintTo(const ProjectRow& row, std::ostream* out) {
    *out << row.name;
}

class EngineWindowProjectTest : public EngineWindowTest,
                                public testing::WithParamInterface<ProjectRow> {};

TEST_P(EngineWindowProjectTest, HandsTheProjectToTheEngine) {
    project = engine::EngineProject(L"project folder");
    project.entryPointArguments = GetParam().arguments;
    Open(L"project");

    std::optional<standin::ReceivedProperties> received = standin::LastProperties();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->assetsPath, L"project folder\\assets");
    EXPECT_EQ(received->icuDataPath, L"project folder\\icudtl.dat");
    EXPECT_EQ(received->modulePath, L"project folder\\app.so");
    EXPECT_EQ(received->entryPointName, "");
    EXPECT_EQ(received->entryPointArguments, GetParam().arguments);
    // Without arguments no array is handed over at all. The second row has three arguments with an
    // empty one in the middle, which must keep its place and not end the list.
    EXPECT_EQ(received->argumentArrayGiven, !GetParam().arguments.empty());
    EXPECT_EQ(received->renderingPreference, 0);
    EXPECT_EQ(received->threadingPreference, 0);
}

INSTANTIATE_TEST_SUITE_P(Arguments, EngineWindowProjectTest,
                         testing::Values(ProjectRow{"none", {}},
                                         ProjectRow{"some", {"first", "", "th\xC3\xBCrd"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineWindowTest, RegistersThePluginHalvesTheModuleCallsInTheirOrder) {
    Open(L"plugins");

    // The whole list is compared, so a plugin that is added, dropped or moved in the registration
    // has to be changed here too.
    std::vector<std::string> names{engine::kWebViewPluginName, win32::kScreenInfoPluginName,
                                   win32::kUrlLauncherPluginName, win32::kWindowManagerPluginName};
    EXPECT_EQ(standin::RequestedRegistrars(), names);

    // The engine's own half got its registrar; the Win32 halves came up for this window.
    ASSERT_EQ(standin::RegisteredHalves().size(), 1u);
    EXPECT_EQ(standin::RegisteredHalves()[0].half, "web view");
    EXPECT_EQ(standin::RegisteredHalves()[0].registrarName, names[0]);
    EXPECT_NE(win32::RegisteredScreenInformation(), nullptr);
    EXPECT_NE(win32::RegisteredUrlLauncher(), nullptr);
    ASSERT_NE(win32::RegisteredWindowManager(), nullptr);
    EXPECT_EQ(win32::RegisteredWindowManager()->TopLevelWindow(), FindHostWindow(L"plugins"));
}

// What a message would have changed had the host handled it.
struct Scene {
    HWND hwnd;
    HWND view;
    HWND other;
    // The WM_DPICHANGED row passes this rectangle's address as its lparam, so the scene must live
    // until the message has been answered.
    RECT suggested;
    Box windowBefore;
    test::DwmAttributeRecorder* dwm;
};

// One message and its two steps. "arrange" puts the window into a state that the host's own
// handling would disturb and returns the lparam to send; "expectUnhandled" then checks that this
// state is untouched.
struct ConsumedRow {
    const char* name;
    UINT message;
    LPARAM (*arrange)(Scene&);
    void (*expectUnhandled)(const Scene&);
};

void PrintTo(const ConsumedRow& row, std::ostream* out) {
    *out << row.name;
}

// An unusual value, so that an answer from the host or from the default procedure is not taken for
// the engine's.
constexpr LRESULT kEngineResult = 4242;

const ConsumedRow kConsumedRows[] = {
    {"size", WM_SIZE,
     [](Scene& scene) -> LPARAM {
         // Shrinks the view to 10 by 10 first. A host that handled WM_SIZE would fit the view to
         // the client area again, and the check for 10 by 10 would fail.
         MoveWindow(scene.view, 0, 0, 10, 10, FALSE);
         return MAKELPARAM(600, 400);
     },
     [](const Scene& scene) {
         EXPECT_EQ(ChildBox(scene.view), (Box{0, 0, 10, 10}));
     }},
    {"activate", WM_ACTIVATE,
     [](Scene& scene) -> LPARAM {
         // Moves the focus off the view, so that a host handing it back on activation would be
         // noticed.
         SetFocus(scene.other);
         return 0;
     },
     [](const Scene& scene) { EXPECT_EQ(GetFocus(), scene.other); }},
    {"dpiChanged", WM_DPICHANGED,
     [](Scene& scene) { return reinterpret_cast<LPARAM>(&scene.suggested); },
     [](const Scene& scene) { EXPECT_EQ(WindowBox(scene.hwnd), scene.windowBefore); }},
    {"colourChanged", WM_DWMCOLORIZATIONCOLORCHANGED, [](Scene&) -> LPARAM { return 0; },
     [](const Scene& scene) { EXPECT_TRUE(scene.dwm->Calls(scene.hwnd).empty()); }},
    {"fontChange", WM_FONTCHANGE, [](Scene&) -> LPARAM { return 0; },
     [](const Scene&) { EXPECT_EQ(standin::GetCounters().fontReloads, 0); }},
    {"close", WM_CLOSE, [](Scene&) -> LPARAM { return 0; },
     [](const Scene& scene) { EXPECT_TRUE(IsWindow(scene.hwnd)); }},
};

class EngineWindowConsumedTest : public EngineWindowTest,
                                 public testing::WithParamInterface<ConsumedRow> {};

TEST_P(EngineWindowConsumedTest, AMessageTheEngineConsumesGetsNoneOfTheHostsHandling) {
    const ConsumedRow& row = GetParam();
    test::LightThemeSetting darkSetting(0);
    HWND hwnd = Open(L"consumed");
    ASSERT_TRUE(test::PumpUntil([&] { return IsWindowVisible(hwnd) != FALSE; }));
    // Both recorders start once the window is visible, so the calls that opening and showing it
    // cause are not counted against the message under test.
    test::DwmAttributeRecorder dwm;
    test::DefWindowProcRecorder defaults;
    HWND other = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, hwnd,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    // The suggested rectangle is 800 by 600 at (40, 30), while the window was opened at (10, 10)
    // with 1280 by 720, so applying it would change the window's box.
    Scene scene{hwnd, standin::ViewWindow(), other, {40, 30, 840, 630}, WindowBox(hwnd), &dwm};
    LPARAM lparam = row.arrange(scene);
    UINT consumedMessage = row.message;
    // Set after "arrange" has run, so the messages caused by its moves and focus changes still
    // take their usual way. Other messages are declined with false and stay with the host.
    standin::SetMessageConsumer([consumedMessage](UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (message != consumedMessage) {
            return false;
        }
        *result = kEngineResult;
        return true;
    });

    EXPECT_EQ(SendMessageW(hwnd, row.message, 0, lparam), kEngineResult);

    row.expectUnhandled(scene);
    EXPECT_EQ(defaults.Count(hwnd, row.message), 0);
}

INSTANTIATE_TEST_SUITE_P(Messages, EngineWindowConsumedTest, testing::ValuesIn(kConsumedRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineWindowTest, FontChangeReloadsTheFontsOnceAndGetsDefaultHandling) {
    HWND hwnd = Open(L"fonts");
    test::DefWindowProcRecorder defaults;

    SendMessageW(hwnd, WM_FONTCHANGE, 0, 0);

    EXPECT_EQ(standin::GetCounters().fontReloads, 1);
    // Reloading the fonts does not use the message up: it must still reach the default procedure,
    // and just once. The consumed row above expects zero for both counts.
    EXPECT_EQ(defaults.Count(hwnd, WM_FONTCHANGE), 1);
}

TEST_F(EngineWindowTest, DestroyingTheWindowStopsTheEngine) {
    HWND hwnd = Open(L"destroy");
    HWND view = standin::ViewWindow();
    ASSERT_TRUE(standin::EngineRunning());

    // No consumer is set here, so the close takes its normal course. SendMessageW returns after
    // the message has been handled, so the results can be read without pumping.
    SendMessageW(hwnd, WM_CLOSE, 0, 0);

    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindow(view));
    EXPECT_FALSE(standin::EngineRunning());
    EXPECT_EQ(standin::GetCounters().viewControllersDestroyed, 1);
    EXPECT_EQ(standin::GetCounters().enginesDestroyed, 1);
}

// "engineKeepsWindowOnClose" is what the consumer answers to WM_CLOSE, "ending" is the wparam of
// WM_ENDSESSION, and "windowGoes" is the outcome expected for the window and the engine alike.
struct EndSessionRow {
    const char* name;
    bool engineKeepsWindowOnClose; // as a window that hides on close would
    BOOL ending;
    bool windowGoes;
};

void PrintTo(const EndSessionRow& row, std::ostream* out) {
    *out << row.name;
}

class EngineWindowEndSessionTest : public EngineWindowTest,
                                   public testing::WithParamInterface<EndSessionRow> {};

// Fault guarded against: a window whose close the engine turns into something else (hiding it)
// outliving the session, so that the system kills the engine instead of it stopping.
TEST_P(EngineWindowEndSessionTest, TheSessionsEndClosesTheWindowWhateverTheEngineDoesOnClose) {
    const EndSessionRow& row = GetParam();
    HWND hwnd = Open(L"end session");
    int closesOffered = 0;
    // Counts the closes offered to the engine. In the "engineKeepsTheWindow" row it returns true,
    // which marks the close as consumed, and the window must go all the same.
    standin::SetMessageConsumer([&](UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (message != WM_CLOSE) {
            return false;
        }
        ++closesOffered;
        *result = 0;
        return row.engineKeepsWindowOnClose;
    });

    SendMessageW(hwnd, WM_ENDSESSION, row.ending, ENDSESSION_LOGOFF);

    // The engine is offered the close once when the session ends, even if it then keeps the
    // window, and not at all when the end was cancelled.
    EXPECT_EQ(closesOffered, row.ending ? 1 : 0);
    EXPECT_EQ(IsWindow(hwnd) == FALSE, row.windowGoes);
    EXPECT_EQ(standin::EngineRunning(), !row.windowGoes);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, EngineWindowEndSessionTest,
    testing::Values(EndSessionRow{"closes", false, TRUE, true},
                    EndSessionRow{"engineKeepsTheWindow", true, TRUE, true},
                    EndSessionRow{"cancelled", false, FALSE, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureRow {
    const char* name;
    standin::Failure failure;
};

void PrintTo(const FailureRow& row, std::ostream* out) {
    *out << row.name;
}

class EngineWindowFailureTest : public EngineWindowTest,
                                public testing::WithParamInterface<FailureRow> {};

TEST_P(EngineWindowFailureTest, OpenFailsWithAMessageAndTheWindowIsNeverShown) {
    standin::SetFailure(GetParam().failure);
    // Both captures start before the window is built, so they cover the whole failed opening.
    test::ShowWindowRecorder showCalls;
    test::StderrCapture stderrCapture;
    window = std::make_unique<EngineWindow>(project);

    EXPECT_FALSE(window->Open(L"failing", {10, 10}, {1280, 720}));
    EXPECT_EQ(stderrCapture.Text(), "Failed to create view controller.\n");

    HWND hwnd = FindHostWindow(L"failing");
    // A failed Open leaves the native window in existence but hidden. It goes when the
    // EngineWindow is destroyed, which the reset below checks.
    ASSERT_NE(hwnd, nullptr);
    test::PumpMessages();
    EXPECT_FALSE(IsWindowVisible(hwnd));
    // The failure comes before plugin registration, so no registrar may have been asked for.
    EXPECT_TRUE(standin::RequestedRegistrars().empty());

    window.reset();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(showCalls.HostWindowCommands().empty());
    // Compared with each other and not with a fixed number, because the two rows fail at different
    // stages; what was created must have been destroyed in either case.
    EXPECT_EQ(standin::GetCounters().enginesDestroyed, standin::GetCounters().enginesCreated);
}

INSTANTIATE_TEST_SUITE_P(Failures, EngineWindowFailureTest,
                         testing::Values(FailureRow{"engine", standin::Failure::Engine},
                                         FailureRow{"viewController",
                                                    standin::Failure::ViewController}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo::host

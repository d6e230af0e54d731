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
using test::childBox;
using test::clientBox;
using test::findHostWindow;
using test::windowBox;

class EngineWindowTest : public testing::Test {
protected:
    void SetUp() override { standin::reset(); }
    void TearDown() override {
        window.reset();
        test::pumpMessages();
        standin::reset();
    }

    HWND open(const wchar_t* title) {
        window = std::make_unique<EngineWindow>(project);
        EXPECT_TRUE(window->Open(title, {10, 10}, {1280, 720}));
        return findHostWindow(title);
    }

    static bool shown(HWND hwnd) { return IsWindowVisible(hwnd) != FALSE; }

    engine::EngineProject project{L"data"};
    std::unique_ptr<EngineWindow> window;
};

TEST_F(EngineWindowTest, StaysHiddenUntilTheFirstFrameThenShowsNormal) {
    test::ShowWindowRecorder showCalls;
    standin::holdFrames(true);
    HWND hwnd = open(L"first frame");
    ASSERT_NE(hwnd, nullptr);
    test::pumpMessages();
    EXPECT_FALSE(shown(hwnd));
    EXPECT_TRUE(showCalls.commands(hwnd).empty());

    standin::holdFrames(false);
    ASSERT_TRUE(test::pumpUntil([&] { return shown(hwnd); }));
    test::pumpMessages();

    EXPECT_EQ(showCalls.commands(hwnd), std::vector<int>{SW_SHOWNORMAL});
    EXPECT_FALSE(IsIconic(hwnd));
    EXPECT_FALSE(IsZoomed(hwnd));
    EXPECT_EQ(standin::counters().nextFrameCallbacksRun, 1);
}

TEST_F(EngineWindowTest, AFrameBeforeTheCallbackWasSetStillShowsTheWindow) {
    standin::presentFrameOnCreate(true);
    HWND hwnd = open(L"early frame");
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(standin::counters().framesPresented, 1);
    EXPECT_EQ(standin::counters().nextFrameCallbacksRun, 0);
    EXPECT_FALSE(shown(hwnd));

    EXPECT_TRUE(test::pumpUntil([&] { return shown(hwnd); }));
    EXPECT_EQ(standin::counters().framesPresented, 2);
}

TEST_F(EngineWindowTest, StartsTheEngineAtTheClientSizeWithItsViewAsContent) {
    standin::holdFrames(true);
    HWND hwnd = open(L"view");
    HWND view = standin::viewWindow();
    ASSERT_NE(view, nullptr);

    Box client = clientBox(hwnd);
    SIZE started = standin::lastViewControllerSize();
    EXPECT_EQ(started.cx, client.width);
    EXPECT_EQ(started.cy, client.height);
    EXPECT_EQ(GetParent(view), hwnd);
    EXPECT_EQ(childBox(view), client);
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
    open(L"project");

    std::optional<standin::ReceivedProperties> received = standin::lastProperties();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->assetsPath, L"project folder\\assets");
    EXPECT_EQ(received->icuDataPath, L"project folder\\icudtl.dat");
    EXPECT_EQ(received->modulePath, L"project folder\\app.so");
    EXPECT_EQ(received->entryPointName, "");
    EXPECT_EQ(received->entryPointArguments, GetParam().arguments);
    EXPECT_EQ(received->argumentArrayGiven, !GetParam().arguments.empty());
    EXPECT_EQ(received->renderingPreference, 0);
    EXPECT_EQ(received->threadingPreference, 0);
}

INSTANTIATE_TEST_SUITE_P(Arguments, EngineWindowProjectTest,
                         testing::Values(ProjectRow{"none", {}},
                                         ProjectRow{"some", {"first", "", "th\xC3\xBCrd"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineWindowTest, RegistersThePluginHalvesTheModuleCallsInTheirOrder) {
    open(L"plugins");

    std::vector<std::string> names{engine::kWebViewPluginName, win32::kScreenInfoPluginName,
                                   win32::kUrlLauncherPluginName, win32::kWindowManagerPluginName};
    EXPECT_EQ(standin::requestedRegistrars(), names);

    // The engine's own half got its registrar; the Win32 halves came up for this window.
    ASSERT_EQ(standin::registeredHalves().size(), 1u);
    EXPECT_EQ(standin::registeredHalves()[0].half, "web view");
    EXPECT_EQ(standin::registeredHalves()[0].registrarName, names[0]);
    EXPECT_NE(win32::RegisteredScreenInformation(), nullptr);
    EXPECT_NE(win32::RegisteredUrlLauncher(), nullptr);
    ASSERT_NE(win32::RegisteredWindowManager(), nullptr);
    EXPECT_EQ(win32::RegisteredWindowManager()->topLevelWindow(), findHostWindow(L"plugins"));
}

// What a message would have changed had the host handled it.
struct Scene {
    HWND hwnd;
    HWND view;
    HWND other;
    RECT suggested;
    Box windowBefore;
    test::DwmAttributeRecorder* dwm;
};

struct ConsumedRow {
    const char* name;
    UINT message;
    LPARAM (*arrange)(Scene&);
    void (*expectUnhandled)(const Scene&);
};

void PrintTo(const ConsumedRow& row, std::ostream* out) {
    *out << row.name;
}

constexpr LRESULT kEngineResult = 4242;

const ConsumedRow kConsumedRows[] = {
    {"size", WM_SIZE,
     [](Scene& scene) -> LPARAM {
         MoveWindow(scene.view, 0, 0, 10, 10, FALSE);
         return MAKELPARAM(600, 400);
     },
     [](const Scene& scene) {
         EXPECT_EQ(childBox(scene.view), (Box{0, 0, 10, 10}));
     }},
    {"activate", WM_ACTIVATE,
     [](Scene& scene) -> LPARAM {
         SetFocus(scene.other);
         return 0;
     },
     [](const Scene& scene) { EXPECT_EQ(GetFocus(), scene.other); }},
    {"dpiChanged", WM_DPICHANGED,
     [](Scene& scene) { return reinterpret_cast<LPARAM>(&scene.suggested); },
     [](const Scene& scene) { EXPECT_EQ(windowBox(scene.hwnd), scene.windowBefore); }},
    {"colourChanged", WM_DWMCOLORIZATIONCOLORCHANGED, [](Scene&) -> LPARAM { return 0; },
     [](const Scene& scene) { EXPECT_TRUE(scene.dwm->calls(scene.hwnd).empty()); }},
    {"fontChange", WM_FONTCHANGE, [](Scene&) -> LPARAM { return 0; },
     [](const Scene&) { EXPECT_EQ(standin::counters().fontReloads, 0); }},
    {"close", WM_CLOSE, [](Scene&) -> LPARAM { return 0; },
     [](const Scene& scene) { EXPECT_TRUE(IsWindow(scene.hwnd)); }},
};

class EngineWindowConsumedTest : public EngineWindowTest,
                                 public testing::WithParamInterface<ConsumedRow> {};

TEST_P(EngineWindowConsumedTest, AMessageTheEngineConsumesGetsNoneOfTheHostsHandling) {
    const ConsumedRow& row = GetParam();
    test::LightThemeSetting darkSetting(0);
    HWND hwnd = open(L"consumed");
    ASSERT_TRUE(test::pumpUntil([&] { return IsWindowVisible(hwnd) != FALSE; }));
    test::DwmAttributeRecorder dwm;
    test::DefWindowProcRecorder defaults;
    HWND other = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, hwnd,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    Scene scene{hwnd, standin::viewWindow(), other, {40, 30, 840, 630}, windowBox(hwnd), &dwm};
    LPARAM lparam = row.arrange(scene);
    UINT consumedMessage = row.message;
    standin::setMessageConsumer([consumedMessage](UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (message != consumedMessage) {
            return false;
        }
        *result = kEngineResult;
        return true;
    });

    EXPECT_EQ(SendMessageW(hwnd, row.message, 0, lparam), kEngineResult);

    row.expectUnhandled(scene);
    EXPECT_EQ(defaults.count(hwnd, row.message), 0);
}

INSTANTIATE_TEST_SUITE_P(Messages, EngineWindowConsumedTest, testing::ValuesIn(kConsumedRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineWindowTest, FontChangeReloadsTheFontsOnceAndGetsDefaultHandling) {
    HWND hwnd = open(L"fonts");
    test::DefWindowProcRecorder defaults;

    SendMessageW(hwnd, WM_FONTCHANGE, 0, 0);

    EXPECT_EQ(standin::counters().fontReloads, 1);
    EXPECT_EQ(defaults.count(hwnd, WM_FONTCHANGE), 1);
}

TEST_F(EngineWindowTest, DestroyingTheWindowStopsTheEngine) {
    HWND hwnd = open(L"destroy");
    HWND view = standin::viewWindow();
    ASSERT_TRUE(standin::engineRunning());

    SendMessageW(hwnd, WM_CLOSE, 0, 0);

    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindow(view));
    EXPECT_FALSE(standin::engineRunning());
    EXPECT_EQ(standin::counters().viewControllersDestroyed, 1);
    EXPECT_EQ(standin::counters().enginesDestroyed, 1);
}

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
    standin::setFailure(GetParam().failure);
    test::ShowWindowRecorder showCalls;
    test::StderrCapture stderrCapture;
    window = std::make_unique<EngineWindow>(project);

    EXPECT_FALSE(window->Open(L"failing", {10, 10}, {1280, 720}));
    EXPECT_EQ(stderrCapture.text(), "Failed to create view controller.\n");

    HWND hwnd = findHostWindow(L"failing");
    ASSERT_NE(hwnd, nullptr);
    test::pumpMessages();
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_TRUE(standin::requestedRegistrars().empty());

    window.reset();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(showCalls.hostWindowCommands().empty());
    EXPECT_EQ(standin::counters().enginesDestroyed, standin::counters().enginesCreated);
}

INSTANTIATE_TEST_SUITE_P(Failures, EngineWindowFailureTest,
                         testing::Values(FailureRow{"engine", standin::Failure::Engine},
                                         FailureRow{"viewController",
                                                    standin::Failure::ViewController}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo::host

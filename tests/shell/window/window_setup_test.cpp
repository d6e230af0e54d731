#include "fake_window_manager.h"
#include "window_setup.h"

#include <gtest/gtest.h>

namespace mivo {
namespace {

using testing::FakeWindowManager;
using Calls = std::vector<std::string>;

// The whole setup for a window that the host left full screen, maximised and minimised, on
// a 1920 by 1080 display whose task bar takes the bottom 40 pixels.
const Calls kSetupFromEveryOddState = {
    "waitUntilReadyToShow",
    "isFullScreen",
    "setFullScreen(false)",
    "isMaximized",
    "unmaximize",
    "isMinimized",
    "restore",
    "setSize(1280x820)",
    "size",
    "primaryDisplay",
    "allDisplays",
    "cursorScreenPoint",
    "setPosition(320,110)",
    "setMinimumSize(1024x700)",
    "setTitle(Mivo CRM)",
    "isMinimized",
    "show",
    "focus",
};

void oddState(FakeWindowManager& window) {
    window.fullScreen = window.maximized = window.minimized = true;
}

TEST(WindowSetup, BringsAFullScreenMaximisedMinimisedWindowBackRestoredSizedAndCentred) {
    FakeWindowManager window;
    oddState(window);
    testing::waitFor(runWindowSetup(window));
    EXPECT_EQ(window.calls, kSetupFromEveryOddState);
    EXPECT_FALSE(window.fullScreen || window.maximized || window.minimized);
}

TEST(WindowSetup, LeavesTheStateOfANormalWindowAlone) {
    FakeWindowManager window;
    testing::waitFor(runWindowSetup(window));
    const Calls expected = {
        "waitUntilReadyToShow",
        "isFullScreen",
        "isMaximized",
        "isMinimized",
        "setSize(1280x820)",
        "size",
        "primaryDisplay",
        "allDisplays",
        "cursorScreenPoint",
        "setPosition(320,110)",
        "setMinimumSize(1024x700)",
        "setTitle(Mivo CRM)",
        "isMinimized",
        "show",
        "focus",
    };
    EXPECT_EQ(window.calls, expected);
}

TEST(WindowSetup, RestoresAWindowMinimisedWhileTheSetupRanBeforeShowingIt) {
    FakeWindowManager window;
    window.minimizedAnswers = {false, true};
    testing::waitFor(runWindowSetup(window));
    const Calls tail(window.calls.end() - 5, window.calls.end());
    EXPECT_EQ(tail, (Calls{"setTitle(Mivo CRM)", "isMinimized", "restore", "show", "focus"}));
}

TEST(WindowSetup, AFailingStepEndsTheSetupThere) {
    // Every step of the full setup in turn: nothing after it runs, showing included.
    std::map<std::string, int> seen;
    for (std::size_t step = 0; step < kSetupFromEveryOddState.size(); ++step) {
        const std::string& name = kSetupFromEveryOddState[step];
        SCOPED_TRACE(name);
        FakeWindowManager window;
        oddState(window);
        window.failingCall = name;
        window.failingOccurrence = ++seen[name];
        EXPECT_THROW(testing::waitFor(runWindowSetup(window)), FacilityError);
        const Calls expected(kSetupFromEveryOddState.begin(),
                             kSetupFromEveryOddState.begin() + step + 1);
        EXPECT_EQ(window.calls, expected);
    }
}

struct MissingScreenInformation {
    const char* name;
    void (*spoil)(FakeWindowManager&);
    const char* lastCall;
};

class WindowSetupWithoutScreenInformation
    : public ::testing::TestWithParam<MissingScreenInformation> {};

TEST_P(WindowSetupWithoutScreenInformation, CentringFailsAndEndsTheSetup) {
    FakeWindowManager window;
    GetParam().spoil(window);
    EXPECT_THROW(testing::waitFor(runWindowSetup(window)), FacilityError);
    ASSERT_FALSE(window.calls.empty());
    EXPECT_EQ(window.calls.back(), GetParam().lastCall);
    for (const std::string& call : window.calls) {
        EXPECT_FALSE(call.starts_with("setPosition") || call == "show" || call == "focus") << call;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowSetupWithoutScreenInformation,
    ::testing::Values(MissingScreenInformation{"NoPrimaryDisplay",
                                               [](FakeWindowManager& w) { w.primary.reset(); },
                                               "primaryDisplay"},
                      MissingScreenInformation{"EmptyDisplayList",
                                               [](FakeWindowManager& w) { w.displays.clear(); },
                                               "allDisplays"},
                      MissingScreenInformation{"NoPointerPosition",
                                               [](FakeWindowManager& w) { w.pointer.reset(); },
                                               "cursorScreenPoint"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo

/*
 * Runs the window setup against a fake window manager that records calls as text, then compares
 * that record with the calls expected. The full sequence for a window in every odd state is
 * written out once; the tests for a normal window and for a failing step derive theirs from it by
 * dropping or cutting calls. The parameterised placement tests filter the record, so their tables
 * show the two placement passes, one before show and one after it. The fake's fields are set
 * before the setup starts, because they shape the answers it gets.
 */
#include "fake_window_manager.h"
#include "window_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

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
    "primaryDisplay",
    "allDisplays",
    "cursorScreenPoint",
    "setMinimumSize(1024x700)",
    "setTitle(Mivo CRM)",
    "isMinimized",
    "show",
    "primaryDisplay",
    "allDisplays",
    "cursorScreenPoint",
    "setMinimumSize(1024x700)",
    "size",
    "primaryDisplay",
    "allDisplays",
    "cursorScreenPoint",
    "setPosition(320,110)",
    "focus",
};

// Sets all three states at once, so the setup has to undo each of them in one run: full screen
// first, then maximised, then minimised.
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

// Only the three calls that change a state drop out, leaving 27 of the 30. The questions before
// them stay, as does the second isMinimized ahead of show.
TEST(WindowSetup, LeavesTheStateOfANormalWindowAlone) {
    FakeWindowManager window;
    testing::waitFor(runWindowSetup(window));
    Calls expected = kSetupFromEveryOddState;
    std::erase_if(expected, [](const std::string& call) {
        return call == "setFullScreen(false)" || call == "unmaximize" || call == "restore";
    });
    EXPECT_EQ(window.calls, expected);
}

// What the setup changes, on one display whose window manager adds a title bar when it maps
// the window.
struct SmallScreen {
    const char* name;
    Display display;
    // With 30 here, a window 820 high measures 850 after show, so on a work area 1040 high the
    // second pass puts it at y = (1040 - 850) / 2 = 95 instead of 110.
    double titleBar;
    Calls changes;
};

class WindowSetupOnASmallScreen : public ::testing::TestWithParam<SmallScreen> {};

// The filtered calls are compared in order, so a position set ahead of its size fails the test
// just as a wrong number does.
TEST_P(WindowSetupOnASmallScreen, KeepsTheFramedWindowInsideTheWorkArea) {
    FakeWindowManager window;
    window.primary = GetParam().display;
    // The setup asks for the primary display as well as the list, so both have to describe the
    // same screen.
    window.displays = {GetParam().display};
    window.titleBarOnShow = GetParam().titleBar;
    testing::waitFor(runWindowSetup(window));
    Calls changes;
    std::copy_if(window.calls.begin(), window.calls.end(), std::back_inserter(changes),
                 [](const std::string& call) {
                     return call.starts_with("setSize") || call.starts_with("setPosition") ||
                            call.starts_with("setMinimumSize") || call == "show";
                 });
    EXPECT_EQ(changes, GetParam().changes);
}

// On the laptop with a top panel the first pass cuts the height from 820 to 741 and centres the
// width: (1366 - 1280) / 2 = 43. The title bar then makes the window 766 high, so the second pass
// sets 741 again. A pass sets the size only when it has to change, which is why the large and the
// unframed screen have no setSize after show.
INSTANTIATE_TEST_SUITE_P(
    Screens, WindowSetupOnASmallScreen,
    ::testing::Values(
        // The title bar fits below the window: centred again with it, at the same size.
        SmallScreen{"LargeScreen",
                    Display{{1920, 1080}, LogicalPoint{0, 0}, LogicalSize{1920, 1040}},
                    30,
                    {"setSize(1280x820)", "setPosition(320,110)", "setMinimumSize(1024x700)",
                     "show", "setMinimumSize(1024x700)", "setPosition(320,95)"}},
        // 1366 by 768 with a top panel: 741 pixels of height, the title bar included.
        SmallScreen{"Laptop1366x768TopPanel",
                    Display{{1366, 768}, LogicalPoint{0, 27}, LogicalSize{1366, 741}},
                    25,
                    {"setSize(1280x820)", "setSize(1280x741)", "setPosition(43,27)",
                     "setMinimumSize(1024x700)", "show", "setMinimumSize(1024x700)",
                     "setSize(1280x741)", "setPosition(43,27)"}},
        // Smaller than the minimum size: the minimum yields to the work area.
        SmallScreen{"Tiny800x600BottomPanel",
                    Display{{800, 600}, LogicalPoint{0, 0}, LogicalSize{800, 570}},
                    25,
                    {"setSize(1280x820)", "setSize(800x570)", "setPosition(0,0)",
                     "setMinimumSize(800x570)", "show", "setMinimumSize(800x570)",
                     "setSize(800x570)", "setPosition(0,0)"}},
        // Without a window manager's frame the second pass leaves the window where it is.
        SmallScreen{"UnframedLaptop",
                    Display{{1366, 768}, LogicalPoint{0, 0}, LogicalSize{1366, 768}},
                    0,
                    {"setSize(1280x820)", "setSize(1280x768)", "setPosition(43,0)",
                     "setMinimumSize(1024x700)", "show", "setMinimumSize(1024x700)",
                     "setPosition(43,0)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The setup at a later start, from the state the window was left in; the placement's calls.
struct FromStoredState {
    const char* name;
    std::optional<WindowState> stored;
    // Holds maximize too, but no setMinimumSize: this test's filter leaves that call out, unlike
    // the one for small screens.
    Calls changes;
};

// GoogleTest finds this through the argument's namespace and prints the case name instead of the
// bytes of the struct.
void PrintTo(const FromStoredState& row, std::ostream* out) {
    *out << row.name;
}

class WindowSetupFromAStoredState : public ::testing::TestWithParam<FromStoredState> {};

// A maximised window gets its normal rectangle in both passes and maximize comes last, so it has
// that rectangle to go back to when unmaximised.
TEST_P(WindowSetupFromAStoredState, PutsTheWindowBackOrPlacesItAsAtTheFirstStart) {
    FakeWindowManager window;
    Display office{{1920, 1080}, LogicalPoint{0, 0}, LogicalSize{1920, 1040}, "DP-1"};
    window.primary = office;
    window.displays = {office};
    window.titleBarOnShow = 30;
    testing::waitFor(runWindowSetup(window, GetParam().stored));
    Calls changes;
    std::copy_if(window.calls.begin(), window.calls.end(), std::back_inserter(changes),
                 [](const std::string& call) {
                     return call.starts_with("setSize") || call.starts_with("setPosition") ||
                            call == "show" || call == "maximize";
                 });
    EXPECT_EQ(changes, GetParam().changes);
    // A stored maximised flag is not enough: the row whose screen is gone stores true but ends in
    // setPosition, so false is expected there. The check of stored comes first because reading its
    // flag needs a value, and back() needs a row with at least one change.
    EXPECT_EQ(window.maximized, GetParam().stored && GetParam().stored->maximized &&
                                    GetParam().changes.back() == "maximize");
}

// In NoLongerFitting the bottom edge, 300 + 800 = 1100, lies below the work area's 1040, so the
// window is centred at (1920 - 1200) / 2 = 360 and (1040 - 800) / 2 = 120. The second pass sets
// the stored height again, title bar included, so y stays 120. Without a usable state the window
// keeps its grown height of 850 and moves to 95.
INSTANTIATE_TEST_SUITE_P(
    States, WindowSetupFromAStoredState,
    ::testing::Values(
        // Both passes put it back: the second one with the title bar the window manager added.
        FromStoredState{"LeftInsideItsScreen",
                        WindowState{"DP-1", {{100, 50}, {1200, 900}}, false},
                        {"setSize(1280x820)", "setSize(1200x900)", "setPosition(100,50)", "show",
                         "setSize(1200x900)", "setPosition(100,50)"}},
        FromStoredState{"LeftMaximised",
                        WindowState{"DP-1", {{100, 50}, {1200, 900}}, true},
                        {"setSize(1280x820)", "setSize(1200x900)", "setPosition(100,50)", "show",
                         "setSize(1200x900)", "setPosition(100,50)", "maximize"}},
        FromStoredState{"NoLongerFitting",
                        WindowState{"DP-1", {{100, 300}, {1200, 800}}, false},
                        {"setSize(1280x820)", "setSize(1200x800)", "setPosition(360,120)", "show",
                         "setSize(1200x800)", "setPosition(360,120)"}},
        // Its screen is gone: placed as at the first start, and not maximised.
        FromStoredState{"OnAScreenThatIsGone",
                        WindowState{"HDMI-1", {{2000, 100}, {1600, 1000}}, true},
                        {"setSize(1280x820)", "setPosition(320,110)", "show",
                         "setPosition(320,95)"}},
        // No file, or an unreadable one: the first start's placement.
        FromStoredState{"NoState",
                        std::nullopt,
                        {"setSize(1280x820)", "setPosition(320,110)", "show",
                         "setPosition(320,95)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowSetup, RestoresAWindowMinimisedWhileTheSetupRanBeforeShowingIt) {
    FakeWindowManager window;
    // Answers to the two isMinimized questions in turn: not minimised at the start, minimised by
    // the time the title is set.
    window.minimizedAnswers = {false, true};
    testing::waitFor(runWindowSetup(window));
    const auto title = std::find(window.calls.begin(), window.calls.end(), "setTitle(Mivo CRM)");
    // Ends the test if the title was never set, since the range below starts at that call.
    ASSERT_NE(title, window.calls.end());
    EXPECT_EQ(Calls(title, title + 4),
              (Calls{"setTitle(Mivo CRM)", "isMinimized", "restore", "show"}));
}

// Each round takes a fresh window in every odd state, and the error has to reach whoever waits for
// the setup.
TEST(WindowSetup, AFailingStepEndsTheSetupThere) {
    // Every step of the full setup in turn: nothing after it runs, showing included.
    std::map<std::string, int> seen;
    for (std::size_t step = 0; step < kSetupFromEveryOddState.size(); ++step) {
        const std::string& name = kSetupFromEveryOddState[step];
        SCOPED_TRACE(name);
        FakeWindowManager window;
        oddState(window);
        window.failingCall = name;
        // Call names repeat, so a step is picked by its name and a running count that starts at 1.
        // For example, primaryDisplay at step 13 is the second of that name, and its failure must
        // leave 14 recorded calls.
        window.failingOccurrence = ++seen[name];
        EXPECT_THROW(testing::waitFor(runWindowSetup(window)), FacilityError);
        // The failing call is itself recorded, hence the + 1.
        const Calls expected(kSetupFromEveryOddState.begin(),
                             kSetupFromEveryOddState.begin() + step + 1);
        EXPECT_EQ(window.calls, expected);
    }
}

struct MissingScreenInformation {
    const char* name;
    // Takes one piece of screen information away from the fake before the setup starts. A plain
    // function pointer will do, as the lambdas capture nothing.
    void (*spoil)(FakeWindowManager&);
    const char* lastCall;
};

class WindowSetupWithoutScreenInformation
    : public ::testing::TestWithParam<MissingScreenInformation> {};

TEST_P(WindowSetupWithoutScreenInformation, CentringFailsAndEndsTheSetup) {
    FakeWindowManager window;
    GetParam().spoil(window);
    EXPECT_THROW(testing::waitFor(runWindowSetup(window)), FacilityError);
    // back() below needs at least one recorded call.
    ASSERT_FALSE(window.calls.empty());
    EXPECT_EQ(window.calls.back(), GetParam().lastCall);
    for (const std::string& call : window.calls) {
        EXPECT_FALSE(call.starts_with("setPosition") || call == "show" || call == "focus") << call;
    }
}

// The setup asks for the primary display, the list and the pointer in that order, so the last call
// tells which answer was missing. An unknown pointer position is an error, unlike a pointer
// outside every display, for which the placement falls back to the primary one.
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

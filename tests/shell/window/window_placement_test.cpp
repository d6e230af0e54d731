#include "window_placement.h"
#include "window_state_text.h"

#include <gtest/gtest.h>

#include <ostream>

namespace mivo {

std::ostream& operator<<(std::ostream& out, const LogicalRect& rect) {
    return out << rect.size.width << "x" << rect.size.height << " at " << rect.topLeft.x << ","
               << rect.topLeft.y;
}

std::ostream& operator<<(std::ostream& out, const LogicalSize& size) {
    return out << size.width << "x" << size.height;
}

std::ostream& operator<<(std::ostream& out, const WindowState& state) {
    return out << state.geometry << " on '" << state.screen << "'"
               << (state.maximized ? ", maximised" : "");
}

namespace {

const LogicalSize kWindow{1280, 820};
const LogicalSize kMinimum{1024, 700};

// Full HD with a 40 px task bar at the bottom.
const Display kLeft{LogicalSize{1920, 1080}, LogicalPoint{0, 0}, LogicalSize{1920, 1040}};
// A larger display to the right of it, task bar on top.
const Display kRight{LogicalSize{2560, 1440}, LogicalPoint{1920, 40}, LogicalSize{2560, 1400}};

// A display of that size at (x, 0) with panels of these thicknesses along its edges.
Display withPanels(double x, double width, double height, double top, double bottom,
                   double left = 0) {
    return {LogicalSize{width, height}, LogicalPoint{x + left, top},
            LogicalSize{width - left, height - top - bottom}};
}

ScreenLayout alone(const Display& display) {
    return {display, {display}, LogicalPoint{10, 10}};
}

struct FitCase {
    const char* name;
    ScreenLayout layout;
    LogicalRect window;
    LogicalSize minimum;
};

class WindowFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(WindowFit, FitsTheWorkAreaOfTheDisplayUnderThePointer) {
    const FitCase& row = GetParam();
    EXPECT_EQ(fittedWindowRect(kWindow, row.layout), row.window);
    EXPECT_EQ(fittedMinimumSize(kMinimum, row.layout), row.minimum);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WindowFit,
    ::testing::Values(
        // Where the window fits: its size, centred on the work area.
        FitCase{"PointerOnThePrimaryDisplay",
                {kLeft, {kLeft, kRight}, LogicalPoint{100, 100}},
                {{320, 110}, kWindow},
                kMinimum},
        FitCase{"PointerOnASecondDisplay",
                {kLeft, {kLeft, kRight}, LogicalPoint{2500, 700}},
                {{1920 + 640, 40 + 290}, kWindow},
                kMinimum},
        // The primary display, not the first of the list, when no display holds the pointer.
        FitCase{"PointerOutsideEveryDisplay",
                {kRight, {kLeft, kRight}, LogicalPoint{-50, 5000}},
                {{1920 + 640, 40 + 290}, kWindow},
                kMinimum},
        // Rectangles are half-open: the shared edge belongs to the display on its right.
        FitCase{"PointerOnTheSharedEdge",
                {kLeft, {kLeft, kRight}, LogicalPoint{1920, 500}},
                {{1920 + 640, 40 + 290}, kWindow},
                kMinimum},
        // A display's rectangle is its visible corner with its full size, so the strip below
        // the visible area still counts as this display.
        FitCase{"RectangleFromVisibleCornerAndFullSize",
                {kLeft, {kLeft, kRight}, LogicalPoint{2000, 1460}},
                {{1920 + 640, 40 + 290}, kWindow},
                kMinimum},
        FitCase{"DisplayWithoutAVisibleArea",
                alone(Display{LogicalSize{1600, 900}, {}, {}}),
                {{160, 40}, kWindow},
                kMinimum},
        FitCase{
            "FirstDisplayHoldingThePointerWins",
            {kLeft,
             {Display{LogicalSize{1920, 1080}, LogicalPoint{0, 0}, LogicalSize{1600, 900}}, kLeft},
             LogicalPoint{10, 10}},
            {{160, 40}, kWindow},
            kMinimum},
        FitCase{"HalfPixelsAreKept",
                alone(Display{LogicalSize{1921, 1081}, {}, {}}),
                {{320.5, 130.5}, kWindow},
                kMinimum},
        // Budget laptops: the height does not fit, the width does and stays centred.
        FitCase{"Laptop1366x768TopPanel",
                alone(withPanels(0, 1366, 768, 27, 0)),
                {{43, 27}, {1280, 741}},
                kMinimum},
        FitCase{"Laptop1366x768BottomPanel",
                alone(withPanels(0, 1366, 768, 0, 48)),
                {{43, 0}, {1280, 720}},
                kMinimum},
        FitCase{"Laptop1366x768PanelsTopAndBottom",
                alone(withPanels(0, 1366, 768, 32, 48)),
                {{43, 32}, {1280, 688}},
                {1024, 688}},
        FitCase{"Laptop1280x800LeftDock",
                alone(withPanels(0, 1280, 800, 0, 0, 64)),
                {{64, 0}, {1216, 800}},
                kMinimum},
        FitCase{"Laptop1280x800WithoutPanels",
                alone(withPanels(0, 1280, 800, 0, 0)),
                {{0, 0}, {1280, 800}},
                kMinimum},
        // Smaller than the minimum size both ways: the minimum yields too.
        FitCase{"Tiny800x600BottomPanel",
                alone(withPanels(0, 800, 600, 0, 30)),
                {{0, 0}, {800, 570}},
                {800, 570}},
        // The laptop's own small screen beside a large one: only the one under the pointer
        // counts, on both sides of the plane.
        FitCase{"TwoScreensPointerOnTheSmallOne",
                {kLeft, {kLeft, withPanels(1920, 1366, 768, 27, 0)}, LogicalPoint{2000, 300}},
                {{1920 + 43, 27}, {1280, 741}},
                kMinimum},
        FitCase{"TwoScreensPointerOnTheLargeOne",
                {kLeft, {kLeft, withPanels(1920, 1366, 768, 27, 0)}, LogicalPoint{300, 300}},
                {{320, 110}, kWindow},
                kMinimum},
        FitCase{"SmallScreenLeftOfThePrimary",
                {kLeft, {kLeft, withPanels(-1366, 1366, 768, 0, 48)}, LogicalPoint{-100, 300}},
                {{-1366 + 43, 0}, {1280, 720}},
                kMinimum}),
    [](const auto& info) { return std::string(info.param.name); });

// A display with a name, for the stored state to find it by.
Display named(Display display, const char* name) {
    display.name = name;
    return display;
}

const Display kOffice = named(kLeft, "DP-1");
const Display kBig = named(kRight, "HDMI-1");
const Display kLaptop = named(withPanels(0, 1366, 768, 27, 0), "eDP-1");

struct RestoreCase {
    const char* name;
    WindowState stored;
    std::vector<Display> displays;
    // Nothing: the first start's placement.
    std::optional<LogicalRect> window;
};

void PrintTo(const RestoreCase& row, std::ostream* out) {
    *out << row.name;
}

class WindowRestore : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(WindowRestore, PutsTheWindowBackWhereItWasLeftWhenThatStillFits) {
    const RestoreCase& row = GetParam();
    EXPECT_EQ(restoredWindowRect(row.stored, row.displays), row.window);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowRestore,
    ::testing::Values(
        RestoreCase{"InsideTheWorkAreaOfItsScreen",
                    {"DP-1", {{100, 50}, {1200, 900}}, false},
                    {kOffice, kBig},
                    LogicalRect{{100, 50}, {1200, 900}}},
        RestoreCase{"OnTheSecondScreen",
                    {"HDMI-1", {{2000, 100}, {1600, 1000}}, false},
                    {kOffice, kBig},
                    LogicalRect{{2000, 100}, {1600, 1000}}},
        // Touching every edge of the work area still fits.
        RestoreCase{"FillingTheWorkAreaExactly",
                    {"DP-1", {{0, 0}, {1920, 1040}}, false},
                    {kOffice},
                    LogicalRect{{0, 0}, {1920, 1040}}},
        // The screen is found by its name, not by its place in the list.
        RestoreCase{"ScreensListedInAnotherOrder",
                    {"DP-1", {{100, 50}, {1200, 900}}, false},
                    {kBig, kOffice},
                    LogicalRect{{100, 50}, {1200, 900}}},
        // A maximised window comes back at the rectangle it goes back to when unmaximised.
        RestoreCase{"MaximisedKeepsItsNormalRectangle",
                    {"HDMI-1", {{2100, 200}, {1300, 800}}, true},
                    {kOffice, kBig},
                    LogicalRect{{2100, 200}, {1300, 800}}},
        // Under the task bar now: the fitting rule on the same screen, at the stored size.
        RestoreCase{"OverlapsThePanelNow",
                    {"DP-1", {{100, 300}, {1200, 800}}, false},
                    {kOffice},
                    LogicalRect{{360, 120}, {1200, 800}}},
        RestoreCase{"PartlyOffTheLeftEdge",
                    {"DP-1", {{-200, 100}, {1280, 820}}, false},
                    {kOffice, kBig},
                    LogicalRect{{320, 110}, {1280, 820}}},
        // The same name, now a smaller screen (a laptop's resolution lowered): shrunk to it.
        RestoreCase{"ItsScreenGotSmaller",
                    {"eDP-1", {{0, 0}, {1900, 1000}}, false},
                    {kLaptop},
                    LogicalRect{{0, 27}, {1366, 741}}},
        // Inside its old screen's area, which now lies on another screen of the plane.
        RestoreCase{"ItsScreenMovedInThePlane",
                    {"HDMI-1", {{2000, 100}, {1600, 1000}}, false},
                    {kOffice, named(withPanels(-2560, 2560, 1440, 40, 0), "HDMI-1")},
                    LogicalRect{{-2560 + 480, 40 + 200}, {1600, 1000}}},
        RestoreCase{"ItsScreenIsGone",
                    {"HDMI-1", {{2000, 100}, {1600, 1000}}, false},
                    {kOffice},
                    std::nullopt},
        RestoreCase{"NoScreenKnown",
                    {"DP-1", {{100, 50}, {1200, 900}}, false},
                    {},
                    std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowStateText, ReadsBackWhatItWrote) {
    for (const WindowState& state :
         {WindowState{"DP-1", {{100, 50}, {1200, 900}}, false},
          WindowState{"HDMI-1 \"Dell\" \u00e9", {{-1366.5, -20}, {800.25, 600}}, true},
          WindowState{"", {{0, 0}, {1, 1}}, false}}) {
        EXPECT_EQ(parseWindowState(windowStateText(state)), state);
    }
}

struct UnreadableText {
    const char* name;
    const char* text;
};

void PrintTo(const UnreadableText& row, std::ostream* out) {
    *out << row.name;
}

class UnreadableWindowState : public ::testing::TestWithParam<UnreadableText> {};

TEST_P(UnreadableWindowState, IsNoState) {
    EXPECT_EQ(parseWindowState(GetParam().text), std::nullopt) << GetParam().text;
}

#define MIVO_STATE(version, rest)                                                              \
    "{\"version\":" version ",\"screen\":\"DP-1\",\"x\":10,\"y\":20," rest "}"

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableWindowState,
    ::testing::Values(
        UnreadableText{"Empty", ""},
        UnreadableText{"CutShort", "{\"version\":1,\"screen\":\"DP-1\",\"x\":10,\"y\""},
        UnreadableText{"Binary", "\x89PNG\r\n\x1a\n"},
        UnreadableText{"NotAnObject", "[1,2,3]"},
        UnreadableText{"AnotherVersion",
                       MIVO_STATE("2", "\"width\":800,\"height\":600,\"maximized\":false")},
        UnreadableText{"NoVersion",
                       "{\"screen\":\"DP-1\",\"x\":1,\"y\":1,\"width\":8,\"height\":6,"
                       "\"maximized\":false}"},
        UnreadableText{"SizeMissing", MIVO_STATE("1", "\"width\":800,\"maximized\":false")},
        UnreadableText{"SizeAsText",
                       MIVO_STATE("1", "\"width\":\"800\",\"height\":600,\"maximized\":false")},
        UnreadableText{"ZeroWidth",
                       MIVO_STATE("1", "\"width\":0,\"height\":600,\"maximized\":false")},
        UnreadableText{"NegativeHeight",
                       MIVO_STATE("1", "\"width\":800,\"height\":-1,\"maximized\":false")},
        UnreadableText{"MaximisedAsNumber",
                       MIVO_STATE("1", "\"width\":800,\"height\":600,\"maximized\":1")},
        UnreadableText{"ScreenAsNumber",
                       "{\"version\":1,\"screen\":7,\"x\":1,\"y\":1,\"width\":8,"
                       "\"height\":6,\"maximized\":false}"},
        UnreadableText{"WidthOutOfRange",
                       MIVO_STATE("1", "\"width\":1e400,\"height\":600,\"maximized\":false")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo

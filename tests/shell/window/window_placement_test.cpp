#include "window_placement.h"

#include <gtest/gtest.h>

namespace mivo {
namespace {

const LogicalSize kWindow{1280, 820};

// Full HD with a 40 px task bar at the bottom.
const Display kLeft{LogicalSize{1920, 1080}, LogicalPoint{0, 0}, LogicalSize{1920, 1040}};
// A larger display to the right of it, task bar on top.
const Display kRight{LogicalSize{2560, 1440}, LogicalPoint{1920, 40}, LogicalSize{2560, 1400}};

struct CentringCase {
    const char* name;
    ScreenLayout layout;
    LogicalPoint expected;
};

class WindowCentring : public ::testing::TestWithParam<CentringCase> {};

TEST_P(WindowCentring, CentresOnTheVisibleAreaOfTheDisplayUnderThePointer) {
    const LogicalPoint position = centredWindowPosition(kWindow, GetParam().layout);
    EXPECT_DOUBLE_EQ(position.x, GetParam().expected.x);
    EXPECT_DOUBLE_EQ(position.y, GetParam().expected.y);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WindowCentring,
    ::testing::Values(
        CentringCase{"PointerOnThePrimaryDisplay",
                     {kLeft, {kLeft, kRight}, LogicalPoint{100, 100}},
                     LogicalPoint{320, 110}},
        CentringCase{"PointerOnASecondDisplay",
                     {kLeft, {kLeft, kRight}, LogicalPoint{2500, 700}},
                     LogicalPoint{1920 + 640, 40 + 290}},
        // The primary display, not the first of the list, when no display holds the pointer.
        CentringCase{"PointerOutsideEveryDisplay",
                     {kRight, {kLeft, kRight}, LogicalPoint{-50, 5000}},
                     LogicalPoint{1920 + 640, 40 + 290}},
        // Rectangles are half-open: the shared edge belongs to the display on its right.
        CentringCase{"PointerOnTheSharedEdge",
                     {kLeft, {kLeft, kRight}, LogicalPoint{1920, 500}},
                     LogicalPoint{1920 + 640, 40 + 290}},
        // A display's rectangle is its visible corner with its full size, so the strip below
        // the visible area still counts as this display.
        CentringCase{"RectangleFromVisibleCornerAndFullSize",
                     {kLeft, {kLeft, kRight}, LogicalPoint{2000, 1460}},
                     LogicalPoint{1920 + 640, 40 + 290}},
        CentringCase{"DisplayWithoutAVisibleArea",
                     {kLeft, {Display{LogicalSize{1600, 900}, {}, {}}}, LogicalPoint{10, 10}},
                     LogicalPoint{160, 40}},
        CentringCase{"VisibleAreaSmallerThanTheWindowIsNotClamped",
                     {kLeft,
                      {Display{LogicalSize{1024, 768}, LogicalPoint{0, 0}, LogicalSize{1024, 728}}},
                      LogicalPoint{10, 10}},
                     LogicalPoint{-128, -46}},
        CentringCase{"FirstDisplayHoldingThePointerWins",
                     {kLeft,
                      {Display{LogicalSize{1920, 1080}, LogicalPoint{0, 0}, LogicalSize{1600, 900}}, kLeft},
                      LogicalPoint{10, 10}},
                     LogicalPoint{160, 40}},
        CentringCase{"HalfPixelsAreKept",
                     {kLeft, {Display{LogicalSize{1921, 1081}, {}, {}}}, LogicalPoint{10, 10}},
                     LogicalPoint{320.5, 130.5}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo

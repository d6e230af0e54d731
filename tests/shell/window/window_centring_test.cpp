#include "window_centring.h"

#include <gtest/gtest.h>

namespace mivo {
namespace {

const QSizeF kWindow(1280, 820);

// Full HD with a 40 px task bar at the bottom.
const Display kLeft{QSizeF(1920, 1080), QPointF(0, 0), QSizeF(1920, 1040)};
// A larger display to the right of it, task bar on top.
const Display kRight{QSizeF(2560, 1440), QPointF(1920, 40), QSizeF(2560, 1400)};

struct CentringCase {
    const char* name;
    ScreenLayout layout;
    QPointF expected;
};

class WindowCentring : public ::testing::TestWithParam<CentringCase> {};

TEST_P(WindowCentring, CentresOnTheVisibleAreaOfTheDisplayUnderThePointer) {
    const QPointF position = centredWindowPosition(kWindow, GetParam().layout);
    EXPECT_DOUBLE_EQ(position.x(), GetParam().expected.x());
    EXPECT_DOUBLE_EQ(position.y(), GetParam().expected.y());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WindowCentring,
    ::testing::Values(
        CentringCase{"PointerOnThePrimaryDisplay",
                     {kLeft, {kLeft, kRight}, QPointF(100, 100)},
                     QPointF(320, 110)},
        CentringCase{"PointerOnASecondDisplay",
                     {kLeft, {kLeft, kRight}, QPointF(2500, 700)},
                     QPointF(1920 + 640, 40 + 290)},
        // The primary display, not the first of the list, when no display holds the pointer.
        CentringCase{"PointerOutsideEveryDisplay",
                     {kRight, {kLeft, kRight}, QPointF(-50, 5000)},
                     QPointF(1920 + 640, 40 + 290)},
        // Rectangles are half-open: the shared edge belongs to the display on its right.
        CentringCase{"PointerOnTheSharedEdge",
                     {kLeft, {kLeft, kRight}, QPointF(1920, 500)},
                     QPointF(1920 + 640, 40 + 290)},
        // A display's rectangle is its visible corner with its full size, so the strip below
        // the visible area still counts as this display.
        CentringCase{"RectangleFromVisibleCornerAndFullSize",
                     {kLeft, {kLeft, kRight}, QPointF(2000, 1460)},
                     QPointF(1920 + 640, 40 + 290)},
        CentringCase{"DisplayWithoutAVisibleArea",
                     {kLeft, {Display{QSizeF(1600, 900), {}, {}}}, QPointF(10, 10)},
                     QPointF(160, 40)},
        CentringCase{"VisibleAreaSmallerThanTheWindowIsNotClamped",
                     {kLeft,
                      {Display{QSizeF(1024, 768), QPointF(0, 0), QSizeF(1024, 728)}},
                      QPointF(10, 10)},
                     QPointF(-128, -46)},
        CentringCase{"FirstDisplayHoldingThePointerWins",
                     {kLeft,
                      {Display{QSizeF(1920, 1080), QPointF(0, 0), QSizeF(1600, 900)}, kLeft},
                      QPointF(10, 10)},
                     QPointF(160, 40)},
        CentringCase{"HalfPixelsAreKept",
                     {kLeft, {Display{QSizeF(1921, 1081), {}, {}}}, QPointF(10, 10)},
                     QPointF(320.5, 130.5)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo

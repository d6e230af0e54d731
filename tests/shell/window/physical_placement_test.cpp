#include "window_placement.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <ostream>

namespace mivo {

std::ostream& operator<<(std::ostream& out, const PhysicalRect& rect) {
    return out << "(" << rect.left << ", " << rect.top << ") - (" << rect.right << ", "
               << rect.bottom << ")";
}

namespace {

const LogicalSize kWindow{1280, 820};

// The placement as the Win32 side runs it: the displays in physical pixels with their DPIs and
// the pointer go through the logical plane, the fitting and back, to where the window lands.
PhysicalRect placeCentredWindow(const std::vector<PhysicalDisplay>& displays, PhysicalPoint pointer,
                                LogicalSize window) {
    ScreenLayout layout;
    for (const PhysicalDisplay& display : displays) {
        layout.displays.push_back(displayOf(toLogical(display)));
    }
    const auto primary =
        std::find_if(displays.begin(), displays.end(),
                     [](const PhysicalDisplay& display) { return display.primary; });
    layout.primary = layout.displays[primary == displays.end() ? 0 : primary - displays.begin()];
    layout.pointer = toLogical(pointer, displayAt(displays, pointer));
    return toPhysicalWindowRect(displays, fittedWindowRect(window, layout));
}

// A display at (x, y) of that physical size and DPI, its task bar the bottom 40 logical pixels.
PhysicalDisplay display(int x, int y, int width, int height, unsigned dpi, bool primary = false) {
    const int taskBar = static_cast<int>(40 * dpi / kDefaultDpi);
    return {{x, y, x + width, y + height}, {x, y, x + width, y + height - taskBar}, dpi, primary};
}

struct PlacementCase {
    const char* name;
    std::vector<PhysicalDisplay> displays;
    PhysicalPoint pointer;
    PhysicalRect expected;
};

class WindowPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(WindowPlacement, FitsTheWorkAreaOfTheDisplayUnderThePointerAtItsScale) {
    EXPECT_EQ(placeCentredWindow(GetParam().displays, GetParam().pointer, kWindow),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WindowPlacement,
    ::testing::Values(
        PlacementCase{
            "OneDisplay", {display(0, 0, 1920, 1080, 96, true)}, {100, 100}, {320, 110, 1600, 930}},
        PlacementCase{"SideBySideEqualScalePointerOnTheSecond",
                      {display(0, 0, 1920, 1080, 96, true), display(1920, 0, 1920, 1080, 96)},
                      {2500, 500},
                      {2240, 110, 3520, 930}},
        PlacementCase{"SideBySideBothAt150PointerOnTheSecond",
                      {display(0, 0, 2880, 1620, 144, true), display(2880, 0, 2880, 1620, 144)},
                      {3500, 800},
                      {3360, 165, 5280, 1395}},
        // The window is on the 150 % primary while it is moved: it must still land whole on
        // the 100 % display, at that display's size.
        PlacementCase{"Primary150Second100PointerOnTheSecond",
                      {display(0, 0, 2880, 1620, 144, true), display(2880, 0, 1920, 1080, 96)},
                      {3500, 500},
                      {3200, 110, 4480, 930}},
        PlacementCase{"Primary150Second100PointerOnThePrimary",
                      {display(0, 0, 2880, 1620, 144, true), display(2880, 0, 1920, 1080, 96)},
                      {100, 100},
                      {480, 165, 2400, 1395}},
        PlacementCase{"Primary100Second150PointerOnTheSecond",
                      {display(0, 0, 1920, 1080, 96, true), display(1920, 0, 2880, 1620, 144)},
                      {3000, 800},
                      {2400, 165, 4320, 1395}},
        PlacementCase{"DisplayLeftOfThePrimary",
                      {display(0, 0, 1920, 1080, 96, true), display(-1920, 0, 1920, 1080, 96)},
                      {-1000, 500},
                      {-1600, 110, -320, 930}},
        PlacementCase{"DisplayAt150LeftOfThePrimary",
                      {display(0, 0, 1920, 1080, 96, true), display(-2880, 0, 2880, 1620, 144)},
                      {-1000, 800},
                      {-2400, 165, -480, 1395}},
        PlacementCase{"DisplayAboveThePrimary",
                      {display(0, 0, 1920, 1080, 96, true), display(0, -1440, 2560, 1440, 96)},
                      {1000, -700},
                      {640, -1150, 1920, -330}},
        // The primary display, not the first of the list.
        PlacementCase{"PointerOutsideEveryDisplay",
                      {display(1920, 0, 1920, 1080, 96), display(0, 0, 1920, 1080, 96, true)},
                      {-500, 5000},
                      {320, 110, 1600, 930}},
        // Larger than the small 150 % display's work area (1024 by 728 logical pixels): it
        // fills that area at that display's scale, not the neighbour's.
        PlacementCase{"ShrunkToASmall150Display",
                      {display(0, 0, 1920, 1080, 96, true), display(1920, 0, 1536, 1152, 144)},
                      {2000, 300},
                      {1920, 0, 3456, 1092}},
        PlacementCase{
            "Laptop1366x768", {display(0, 0, 1366, 768, 96, true)}, {100, 100}, {43, 0, 1323, 728}},
        // A high-density laptop at 250 %: 1152 by 680 logical pixels of work area.
        PlacementCase{"Laptop2880x1800At250",
                      {display(0, 0, 2880, 1800, 240, true)},
                      {100, 100},
                      {0, 0, 2880, 1700}},
        PlacementCase{"Laptop2880x1800At250BesideAFullHdPrimary",
                      {display(0, 0, 1920, 1080, 96, true), display(1920, 0, 2880, 1800, 240)},
                      {3000, 500},
                      {1920, 0, 4800, 1700}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenGeometry, APointMapsBackThroughTheDisplayItCameFrom) {
    const std::vector<PhysicalDisplay> displays{display(0, 0, 1920, 1080, 96, true),
                                                display(-2880, -300, 2880, 1620, 144)};
    for (const PhysicalPoint point :
         {PhysicalPoint{-2880, -300}, PhysicalPoint{-1, 1319}, PhysicalPoint{-1500, 200},
          PhysicalPoint{0, 0}, PhysicalPoint{1919, 1079}}) {
        SCOPED_TRACE(::testing::Message() << point.x << ", " << point.y);
        const PhysicalDisplay& on = displayAt(displays, point);
        const LogicalPoint logical = toLogical(point, on);
        EXPECT_EQ(&displayFor(displays, LogicalRect{logical, {1, 1}}), &on);
        EXPECT_EQ(toPhysical(logical, on), point);
    }
}

} // namespace
} // namespace mivo

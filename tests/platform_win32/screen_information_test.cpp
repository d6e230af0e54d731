/*
 * Compares the reported displays and pointer position with what the Win32 calls return, converted
 * to logical pixels. The parameterised fixture injects DPI functions, so the same real monitors
 * are seen at 96 and at 144 DPI. Expected values come from physical pixels divided by the scale.
 * The last test uses a default-constructed object and so depends on the system's real scale.
 */
#include "host_test_support.h"
#include "screen_information.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mivo::win32 {
namespace {

// A global, because the injected DPI functions have no parameter through which a fixture could
// pass its value.
UINT testDpi = kDefaultDpi;
UINT MonitorDpi(HMONITOR) {
    return testDpi;
}
UINT WindowDpi(HWND) {
    return kDefaultDpi; // not asked for
}

class ScreenInformationTest : public testing::TestWithParam<UINT> {
protected:
    ScreenInformationTest() { testDpi = GetParam(); }

    // Position and size are both divided by the scale: at 144 DPI a 1200 pixel wide area becomes
    // 800 wide.
    LogicalRect Logical(const RECT& rect) const {
        return {{rect.left / scale, rect.top / scale},
                {(rect.right - rect.left) / scale, (rect.bottom - rect.top) / scale}};
    }

    // 96 DPI gives 1.0 and 144 gives 1.5. Members are initialised before the constructor body sets
    // testDpi, so a DPI read while screens is being constructed would be the previous one.
    const double scale = GetParam() / 96.0;
    ScreenInformation screens{{WindowDpi, MonitorDpi}};
};

TEST_P(ScreenInformationTest, EveryDisplayWithItsFullAndVisibleArea) {
    const std::vector<DisplayInfo> displays = screens.AllDisplays();
    ASSERT_EQ(displays.size(), static_cast<std::size_t>(GetSystemMetrics(SM_CMONITORS)));
    EXPECT_EQ(std::count_if(displays.begin(), displays.end(),
                            [](const DisplayInfo& display) { return display.primary; }),
              1);

    const std::optional<DisplayInfo> primary = screens.PrimaryDisplay();
    ASSERT_TRUE(primary);
    EXPECT_TRUE(primary->primary);
    EXPECT_DOUBLE_EQ(primary->scaleFactor, scale);
    // The primary monitor's top left corner is the origin of the virtual screen, hence 0, 0.
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_EQ(primary->bounds, Logical(screen));
    RECT workArea{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0));
    EXPECT_EQ(primary->visibleArea, Logical(workArea));
}

TEST_P(ScreenInformationTest, PointerInLogicalPixels) {
    ASSERT_TRUE(SetCursorPos(300, 240));
    // At 144 DPI the expected point is 300 / 1.5 = 200 and 240 / 1.5 = 160.
    EXPECT_EQ(screens.CursorScreenPoint(), (LogicalPoint{300 / scale, 240 / scale}));
    ASSERT_TRUE(SetCursorPos(1200, 30));
    EXPECT_EQ(screens.CursorScreenPoint(), (LogicalPoint{1200 / scale, 30 / scale}));
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScreenInformationTest, testing::Values(96u, 144u),
                         [](const auto& info) { return std::to_string(info.param); });

TEST(SystemScreenInformationTest, DisplaysAtTheSystemsScale) {
    const std::optional<DisplayInfo> primary = ScreenInformation().PrimaryDisplay();
    ASSERT_TRUE(primary);
    // The physical size is expected undivided, which holds only where the system scale is 1.
    EXPECT_EQ(primary->bounds.size,
              (LogicalSize{static_cast<double>(GetSystemMetrics(SM_CXSCREEN)),
                           static_cast<double>(GetSystemMetrics(SM_CYSCREEN))}));
}

} // namespace
} // namespace mivo::win32

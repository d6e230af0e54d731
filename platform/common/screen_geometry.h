// Displays in the system's pixels and in logical (device-independent) pixels, and the mapping
// between the two that the window manager uses on every platform where it has to do it itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mivo {

struct LogicalSize {
    double width = 0;
    double height = 0;
    bool operator==(const LogicalSize&) const = default;
};

struct LogicalPoint {
    double x = 0;
    double y = 0;
    bool operator==(const LogicalPoint&) const = default;
};

struct LogicalRect {
    LogicalPoint topLeft;
    LogicalSize size;
    bool operator==(const LogicalRect&) const = default;
};

struct PhysicalPoint {
    int x = 0;
    int y = 0;
    bool operator==(const PhysicalPoint&) const = default;
};

// Right and bottom are outside, as in a Win32 RECT.
struct PhysicalRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const PhysicalRect&) const = default;
};

inline constexpr unsigned kDefaultDpi = 96;

// 0 counts as the default.
double scaleFactor(unsigned dpi);

struct PhysicalDisplay {
    PhysicalRect bounds;
    PhysicalRect workArea; // without the task bars
    unsigned dpi = kDefaultDpi;
    bool primary = false;
    // What the system calls it ("\\.\DISPLAY2"), UTF-8; empty when it gives no name.
    std::string name;
};

struct LogicalDisplay {
    LogicalRect bounds;
    LogicalRect visibleArea;
    double scaleFactor = 1;
    bool primary = false;
    std::string name;
};

// One display as the window manager reports it. Its own position is not reported: only where
// its visible area (without task bars and panels) starts.
struct Display {
    LogicalSize size;
    std::optional<LogicalPoint> visiblePosition;
    std::optional<LogicalSize> visibleSize;
    // What the system calls it ("HDMI-1"); empty when it gives no name.
    std::string name;
    bool operator==(const Display&) const = default;
};

Display displayOf(const LogicalDisplay& display);

// Where the window was when it closed: the display it was on, its rectangle (frame included;
// when maximised, the one it goes back to) and whether it was maximised.
struct WindowState {
    std::string screen;
    LogicalRect geometry;
    bool maximized = false;
    bool operator==(const WindowState&) const = default;
};

// The logical plane: every display keeps its physical top-left corner and is scaled from there
// by its own factor. Displays of different scale then never overlap in it (factors are at
// least 1), and a logical point maps back through the display it came from.
LogicalDisplay toLogical(const PhysicalDisplay& display);
LogicalPoint toLogical(PhysicalPoint point, const PhysicalDisplay& display);
PhysicalPoint toPhysical(LogicalPoint point, const PhysicalDisplay& display);

// The display that holds the point (half-open), else the nearest one. `displays` is not empty.
const PhysicalDisplay& displayAt(const std::vector<PhysicalDisplay>& displays, PhysicalPoint point);

// The display holding the largest part of the rectangle, else the one nearest to its centre;
// for a window that is where the system will show it, at that display's scale.
const PhysicalDisplay& displayFor(const std::vector<PhysicalDisplay>& displays,
                                  const LogicalRect& rect);
const PhysicalDisplay& displayFor(const std::vector<PhysicalDisplay>& displays,
                                  const PhysicalRect& rect);

// A window's logical rectangle in physical pixels: its corner mapped through the display that
// will hold it, its size at that display's scale.
PhysicalRect toPhysicalWindowRect(const std::vector<PhysicalDisplay>& displays,
                                  const LogicalRect& window);

} // namespace mivo

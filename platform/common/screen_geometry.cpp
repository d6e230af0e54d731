/*
 * Maps displays and windows between the system's pixels and the logical plane, and picks the
 * display that a point or rectangle belongs to. Both kinds of rectangle become a Box of doubles,
 * so one search, by overlap first and distance second, serves either plane. A window's way back to
 * physical pixels starts with that search, because the chosen display fixes both the origin and
 * the scale. Nothing here keeps state, and the searches return references into the caller's
 * vector, which must outlive the result.
 */
#include "screen_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mivo {
namespace {

struct Box {
    double left;
    double top;
    double right;
    double bottom;
};

Box boxOf(const PhysicalRect& rect) {
    return {static_cast<double>(rect.left), static_cast<double>(rect.top),
            static_cast<double>(rect.right), static_cast<double>(rect.bottom)};
}

Box boxOf(const LogicalRect& rect) {
    return {rect.topLeft.x, rect.topLeft.y, rect.topLeft.x + rect.size.width,
            rect.topLeft.y + rect.size.height};
}

// Boxes that merely touch have a width or height of 0 and do not overlap. Both signs are tested
// because two negative differences would multiply to a positive area.
double overlap(const Box& a, const Box& b) {
    const double width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const double height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// Each axis adds only how far the point lies outside the box, so a point inside or on the edge
// gives 0. No square root is taken, since only the order of the distances matters.
double distanceSquared(const Box& box, double x, double y) {
    const double dx = x < box.left ? box.left - x : (x > box.right ? x - box.right : 0);
    const double dy = y < box.top ? box.top - y : (y > box.bottom ? y - box.bottom : 0);
    return dx * dx + dy * dy;
}

// Most overlap wins; without any, the display nearest to the centre. Displays are compared in
// the plane the box is in: `inPlane` gives each display's box there.
template <typename InPlane>
const PhysicalDisplay& bestDisplay(const std::vector<PhysicalDisplay>& displays, const Box& box,
                                   InPlane inPlane) {
    // front() is why the list must not be empty.
    const PhysicalDisplay* best = &displays.front();
    double bestOverlap = 0;
    for (const PhysicalDisplay& display : displays) {
        const double shared = overlap(box, inPlane(display));
        // Strictly greater, so of displays with equal overlap the earliest in the list wins; the
        // distance search below settles ties the same way.
        if (shared > bestOverlap) {
            best = &display;
            bestOverlap = shared;
        }
    }
    if (bestOverlap > 0) {
        return *best;
    }
    const double x = (box.left + box.right) / 2;
    const double y = (box.top + box.bottom) / 2;
    double nearest = std::numeric_limits<double>::infinity();
    for (const PhysicalDisplay& display : displays) {
        const double distance = distanceSquared(inPlane(display), x, y);
        if (distance < nearest) {
            best = &display;
            nearest = distance;
        }
    }
    return *best;
}

} // namespace

double scaleFactor(unsigned dpi) {
    return static_cast<double>(dpi == 0 ? kDefaultDpi : dpi) / kDefaultDpi;
}

// Only the offset from the display's corner is scaled. With bounds.left 1920 and 144 dpi the scale
// is 1.5, and x = 2220 becomes 1920 + 300 / 1.5 = 2120.
LogicalPoint toLogical(PhysicalPoint point, const PhysicalDisplay& display) {
    const double scale = scaleFactor(display.dpi);
    return {display.bounds.left + (point.x - display.bounds.left) / scale,
            display.bounds.top + (point.y - display.bounds.top) / scale};
}

// The offset is rounded before the corner is added, so the display's own corner maps back exactly.
// On the display above, x = 2120 gives 1920 + lround(200 * 1.5) = 2220.
PhysicalPoint toPhysical(LogicalPoint point, const PhysicalDisplay& display) {
    const double scale = scaleFactor(display.dpi);
    return {display.bounds.left +
                static_cast<int>(std::lround((point.x - display.bounds.left) * scale)),
            display.bounds.top +
                static_cast<int>(std::lround((point.y - display.bounds.top) * scale))};
}

LogicalDisplay toLogical(const PhysicalDisplay& display) {
    const double scale = scaleFactor(display.dpi);
    // The work area is scaled from the display's corner as well, not from its own: behind a
    // 60-pixel bar on the left at scale 1.5 it starts 40 logical pixels in.
    const auto rect = [&](const PhysicalRect& physical) {
        return LogicalRect{
            toLogical(PhysicalPoint{physical.left, physical.top}, display),
            {(physical.right - physical.left) / scale, (physical.bottom - physical.top) / scale}};
    };
    return {rect(display.bounds), rect(display.workArea), scale, display.primary, display.name};
}

const PhysicalDisplay& displayAt(const std::vector<PhysicalDisplay>& displays,
                                 PhysicalPoint point) {
    for (const PhysicalDisplay& display : displays) {
        const PhysicalRect& bounds = display.bounds;
        if (point.x >= bounds.left && point.x < bounds.right && point.y >= bounds.top &&
            point.y < bounds.bottom) {
            return display;
        }
    }
    // A one-pixel box: no overlap anywhere, so the nearest display.
    const Box box{static_cast<double>(point.x), static_cast<double>(point.y),
                  static_cast<double>(point.x), static_cast<double>(point.y)};
    return bestDisplay(displays, box,
                       [](const PhysicalDisplay& display) { return boxOf(display.bounds); });
}

const PhysicalDisplay& displayFor(const std::vector<PhysicalDisplay>& displays,
                                  const LogicalRect& rect) {
    // The rectangle is logical, so each display is first taken to that plane; comparing it with
    // physical bounds would favour displays with a high scale.
    return bestDisplay(displays, boxOf(rect), [](const PhysicalDisplay& display) {
        return boxOf(toLogical(display).bounds);
    });
}

const PhysicalDisplay& displayFor(const std::vector<PhysicalDisplay>& displays,
                                  const PhysicalRect& rect) {
    return bestDisplay(displays, boxOf(rect),
                       [](const PhysicalDisplay& display) { return boxOf(display.bounds); });
}

PhysicalRect toPhysicalWindowRect(const std::vector<PhysicalDisplay>& displays,
                                  const LogicalRect& window) {
    const PhysicalDisplay& display = displayFor(displays, window);
    const double scale = scaleFactor(display.dpi);
    const PhysicalPoint corner = toPhysical(window.topLeft, display);
    // The size is rounded apart from the corner, so a window keeps its pixel size wherever it
    // stands on the display: 801 wide at scale 1.25 is 1001.25, so 1001.
    return {corner.x, corner.y, corner.x + static_cast<int>(std::lround(window.size.width * scale)),
            corner.y + static_cast<int>(std::lround(window.size.height * scale))};
}

Display displayOf(const LogicalDisplay& display) {
    return {display.bounds.size, display.visibleArea.topLeft, display.visibleArea.size, display.name};
}

} // namespace mivo

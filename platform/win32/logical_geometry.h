// Device-independent pixels (96 per inch) and the conversion to the pixels of a display.
#pragma once

#include <windows.h>

namespace mivo::win32 {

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

inline constexpr UINT kDefaultDpi = 96;

inline double scaleFactor(UINT dpi) {
    return static_cast<double>(dpi == 0 ? kDefaultDpi : dpi) / kDefaultDpi;
}

int toPhysical(double logical, double scale);
LogicalRect toLogical(const RECT& physical, double scale);

// Where the DPI of a window and of a display come from; tests put in their own.
struct DpiSource {
    UINT (*forWindow)(HWND window);
    UINT (*forMonitor)(HMONITOR monitor);
};

// GetDpiForWindow where the system has it, and GetDpiForMonitor's effective DPI; 96 otherwise.
DpiSource systemDpiSource();

} // namespace mivo::win32

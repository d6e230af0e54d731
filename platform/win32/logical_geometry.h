// Logical pixels on Win32: where the DPI of a window and of a display come from, the displays in
// physical pixels, and the conversion of one window's sizes with its own DPI. The plane that
// positions live in is the shared one of common/screen_geometry.h.
#pragma once

#include "screen_geometry.h"

#include <windows.h>

#include <vector>

namespace mivo::win32 {

int ToPhysicalLength(double logical, double scale);
LogicalSize ToLogicalSize(SIZE physical, double scale);

// Where the DPI of a window and of a display come from; tests put in their own.
struct DpiSource {
    UINT (*forWindow)(HWND window);
    UINT (*forMonitor)(HMONITOR monitor);
};

// GetDpiForWindow where the system has it, and GetDpiForMonitor's effective DPI; 96 otherwise.
DpiSource SystemDpiSource();

PhysicalRect ToPhysicalRect(const RECT& rect);

// Every display with its full rectangle, work area and DPI, in the system's enumeration order.
std::vector<PhysicalDisplay> PhysicalDisplays(const DpiSource& dpi);

} // namespace mivo::win32

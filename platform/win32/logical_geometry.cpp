/*
 * Converts between logical and physical pixels and lists the displays with their DPI.
 * PhysicalDisplays gets each DPI through the DpiSource it is handed; SystemDpiSource fills one
 * with the system lookups here, which fall back to kDefaultDpi so that a failed lookup does not
 * yield a DPI of zero.
 */
#include "logical_geometry.h"

#include "wide_text.h"

#include <shellscalingapi.h>

#include <cmath>

namespace mivo::win32 {
namespace {

UINT SystemWindowDpi(HWND window) {
    // Looked up at run time: the call is missing before Windows 10 1607.
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    // Resolved once, on the first call, and kept for the life of the process.
    static const auto getDpiForWindow =
        reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    const UINT dpi = getDpiForWindow != nullptr ? getDpiForWindow(window) : 0;
    // Zero stands both for a missing function and for a window handle the system rejects.
    return dpi != 0 ? dpi : kDefaultDpi;
}

UINT SystemMonitorDpi(HMONITOR monitor) {
    UINT dpiX = kDefaultDpi;
    UINT dpiY = kDefaultDpi;
    if (GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY) != S_OK || dpiX == 0) {
        return kDefaultDpi;
    }
    return dpiX;
}

} // namespace

int ToPhysicalLength(double logical, double scale) {
    // Rounds to the nearest pixel, halves away from zero: 10 at scale 1.25 is 12.5 and gives 13.
    return static_cast<int>(std::lround(logical * scale));
}

LogicalSize ToLogicalSize(SIZE physical, double scale) {
    return {physical.cx / scale, physical.cy / scale};
}

DpiSource SystemDpiSource() {
    return {SystemWindowDpi, SystemMonitorDpi};
}

PhysicalRect ToPhysicalRect(const RECT& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

std::vector<PhysicalDisplay> PhysicalDisplays(const DpiSource& dpi) {
    struct Enumeration {
        const DpiSource* dpi;
        std::vector<PhysicalDisplay> displays;
    } enumeration{&dpi, {}};
    // The enumeration finishes before this call returns, so the callback may fill the local struct
    // through the LPARAM.
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM context) -> BOOL {
            auto* found = reinterpret_cast<Enumeration*>(context);
            MONITORINFOEXW info{};
            info.cbSize = sizeof(info);
            if (GetMonitorInfoW(monitor, &info)) { // else gone meanwhile
                found->displays.push_back(
                    {ToPhysicalRect(info.rcMonitor), ToPhysicalRect(info.rcWork),
                     found->dpi->forMonitor(monitor), (info.dwFlags & MONITORINFOF_PRIMARY) != 0,
                     ToUtf8(info.szDevice)});
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&enumeration));
    return std::move(enumeration.displays);
}

} // namespace mivo::win32

#include "logical_geometry.h"

#include <shellscalingapi.h>

#include <cmath>

namespace mivo::win32 {
namespace {

UINT systemWindowDpi(HWND window) {
    // Looked up at run time: the call is missing before Windows 10 1607.
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow =
        reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    const UINT dpi = getDpiForWindow != nullptr ? getDpiForWindow(window) : 0;
    return dpi != 0 ? dpi : kDefaultDpi;
}

UINT systemMonitorDpi(HMONITOR monitor) {
    UINT dpiX = kDefaultDpi;
    UINT dpiY = kDefaultDpi;
    if (GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY) != S_OK || dpiX == 0) {
        return kDefaultDpi;
    }
    return dpiX;
}

} // namespace

int toPhysical(double logical, double scale) {
    return static_cast<int>(std::lround(logical * scale));
}

LogicalRect toLogical(const RECT& physical, double scale) {
    return {{physical.left / scale, physical.top / scale},
            {(physical.right - physical.left) / scale, (physical.bottom - physical.top) / scale}};
}

DpiSource systemDpiSource() {
    return {systemWindowDpi, systemMonitorDpi};
}

} // namespace mivo::win32

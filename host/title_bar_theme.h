#pragma once

#include <windows.h>

namespace mivo::host {

// Gives the title bar the user's light or dark app mode; leaves the system's look when the
// setting cannot be read.
void ApplyTitleBarTheme(HWND hwnd);

} // namespace mivo::host

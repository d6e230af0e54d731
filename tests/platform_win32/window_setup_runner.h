// The module's window setup, run over the Win32 halves the way the engine's side answers the
// module's calls with them: the shared step table and centring, without the event loop.
#pragma once

#include "screen_information.h"
#include "window_manager_half.h"

namespace mivo::test {

// False as soon as a step fails; the later steps do not run.
bool RunWindowSetup(win32::WindowManagerHalf& windowManager,
                    const win32::ScreenInformation& screens);

} // namespace mivo::test

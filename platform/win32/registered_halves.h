// The halves that the host's registration functions (engine/engine_api.h) brought up in this
// process, for the engine side that answers the application module's calls. Null before the
// registration ran.
#pragma once

#include "screen_information.h"
#include "url_launcher.h"
#include "window_manager_half.h"

namespace mivo::win32 {

WindowManagerHalf* registeredWindowManager();
ScreenInformation* registeredScreenInformation();
UrlLauncher* registeredUrlLauncher();

} // namespace mivo::win32

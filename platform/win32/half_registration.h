// The registration functions of the Win32 plugin halves, and where the engine's side finds the
// halves they brought up to answer the application module's calls.
#pragma once

#include "half_registrar.h"
#include "screen_information.h"
#include "url_launcher.h"
#include "window_manager_half.h"

namespace mivo::win32 {

// The names the halves' registrars are requested under.
inline constexpr char kScreenInfoPluginName[] = "MivoScreenInfoPlugin";
inline constexpr char kUrlLauncherPluginName[] = "MivoUrlLauncherPlugin";
inline constexpr char kWindowManagerPluginName[] = "MivoWindowManagerPlugin";

void RegisterScreenInfoHalf(HalfRegistrar& registrar);
void RegisterUrlLauncherHalf(HalfRegistrar& registrar);
// Nothing is registered while the engine has no view.
void RegisterWindowManagerHalf(HalfRegistrar& registrar);

// The halves registered last in this process; null before any registration.
WindowManagerHalf* RegisteredWindowManager();
ScreenInformation* RegisteredScreenInformation();
UrlLauncher* RegisteredUrlLauncher();

} // namespace mivo::win32

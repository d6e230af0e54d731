// The module's window setup, run over the Win32 halves the way the engine's side answers the
// module's calls with them: the shared step table and centring, without the event loop.
#pragma once

#include "screen_information.h"
#include "window_manager_half.h"

#include <filesystem>
#include <optional>

namespace mivo::test {

// False as soon as a step fails; the later steps do not run. With a stored state the window
// goes back there where its display still is (restoredWindowRect), maximised again when it was.
bool RunWindowSetup(win32::WindowManagerHalf& windowManager,
                    const win32::ScreenInformation& screens,
                    const std::optional<WindowState>& stored = std::nullopt);

// What the module does when the window closes: the half's state written to `folder`.
bool KeepWindowState(const win32::WindowManagerHalf& windowManager,
                     const std::filesystem::path& folder);

} // namespace mivo::test

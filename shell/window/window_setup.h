#pragma once

#include "window_manager.h"
#include "window_setup_steps.h"

namespace mivo {

// Brings the host's window into its starting shape, then shows and focuses it: the steps of
// setup::kSteps in their order. Each step waits for the one before; the first one that throws
// ends the setup there (nothing later, showing included, happens) and its exception leaves
// this task. Safe to start without awaiting it, as long as the window manager outlives it.
// With the state the window was left in at an earlier run, the window goes back there
// (maximised again if it was) where its display is still there, in place of being centred.
// Without `show`, the window gets its shape but stays hidden (a start in the tray); a later
// bringForward shows it there.
QCoro::Task<> runWindowSetup(WindowManager& windowManager,
                             std::optional<WindowState> stored = std::nullopt, bool show = true);

// The window back at its stored place (true), else centred as below.
QCoro::Task<bool> placeWindow(WindowManager& windowManager,
                              const std::optional<WindowState>& stored);

// Moves the window to the centre of the work area of the display under the pointer, shrunk to
// that area where it is larger. Throws FacilityError when the screen information is incomplete.
QCoro::Task<> centreWindow(WindowManager& windowManager);

// The setup's minimum size, or the work area of the display under the pointer where that is
// smaller. Throws FacilityError when the screen information is incomplete.
QCoro::Task<> setFittedMinimumSize(WindowManager& windowManager);

} // namespace mivo

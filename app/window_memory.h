// The window opens where the user left it: its state is read at the start and kept at its
// close, in the program's own folder.
#pragma once

#include "screen_geometry.h"

#include <filesystem>
#include <optional>

class QWidget;

namespace mivo {

class DesktopCrmShellState;
class QtWindowManager;

// The state the window was left in at the last run; nothing at the first start, without a
// folder, or when the file is unreadable, which is recorded.
std::optional<WindowState> storedWindowState(const std::optional<std::filesystem::path>& folder,
                                             DesktopCrmShellState& state);

// From now on, the window's state is written to `folder` whenever the window closes on screen.
void keepWindowStateAtClose(QWidget& window, QtWindowManager& windowManager,
                            std::filesystem::path folder);

} // namespace mivo

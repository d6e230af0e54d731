// The tray beside the window: the program's icon with the badge, and the menu's choices
// carried out (the window hidden at its close instead of the program ending, the autostart
// entry kept in step), remembered in the program's own folder.
#pragma once

#include <filesystem>
#include <optional>

class QWidget;

namespace mivo {

class AppBadgeDisplays;
class DesktopCrmShellState;
class QtWindowManager;

// Offers the tray where the desktop has one; nothing changes where it has none. Answers
// whether the window stays hidden now: a start in the tray, with a tray to be in.
bool offerTray(QWidget& window, QtWindowManager& windowManager,
               const std::optional<std::filesystem::path>& folder, DesktopCrmShellState& state,
               AppBadgeDisplays& badges, bool startInTray);

} // namespace mivo

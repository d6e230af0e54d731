#pragma once

#include <QIcon>

namespace mivo::engine {

// The name of the icon in the desktop's theme, as the package installs it, and of the
// desktop entry that the window belongs to.
inline constexpr char kDesktopName[] = "mivo-crm-desktop";

// The theme's icon when the desktop has one, else the copy compiled into the program; the
// module's resources are not loaded yet when the window gets its icon.
QIcon applicationIcon();

} // namespace mivo::engine

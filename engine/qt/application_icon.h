#pragma once

#include <QIcon>

namespace mivo::engine {

// The name of the icon in the desktop's theme, as the package installs it, and of the
// desktop entry that the window belongs to.
inline constexpr char kDesktopName[] = "mivo-crm-desktop";

// The copy compiled into the program; the module's resources are not loaded yet when the
// window gets its icon. The theme's icon, where the desktop has one, comes later from the
// module: finding it walks the theme's folders, which the start cannot spare.
QIcon builtInApplicationIcon();

} // namespace mivo::engine

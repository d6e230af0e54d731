#pragma once

class QWidget;

namespace mivo {

// Shows `window` to screen readers as the application's frame, named by its title, with the
// menus it holds open among its children (Qt lists no open menu anywhere); and the
// application with only the windows that are on screen (Qt also lists windows never shown,
// such as the one Qt Quick draws the page's widget in).
void presentWindowToScreenReaders(QWidget& window);

} // namespace mivo

/*
 * Holds the single app-wide key and picks the widget that form layers cover.
 */
#include "navigator_key.h"

#include <QApplication>

namespace mivo {

NavigatorKey& navigatorKey() {
    static NavigatorKey key;
    return key;
}

QWidget* formLayerHost() {
    if (QWidget* root = navigatorKey().root()) {
        return root;
    }
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    // Menus and open dropdown lists are visible top-level windows too, but too short-lived to host
    // a form.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->isWindow() &&
            !widget->windowFlags().testFlag(Qt::Popup)) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace mivo

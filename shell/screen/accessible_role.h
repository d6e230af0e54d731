#pragma once

#include <QAccessible>

class QWidget;

namespace mivo {

// Gives a widget that Qt would announce as a generic pane the role a screen reader should
// announce instead: a status text as a label, the logo as an image, a heading as a heading.
// Its name is its accessible name, else a label's text. Call before the widget is named.
void setAccessibleRole(QWidget& widget, QAccessible::Role role);

} // namespace mivo

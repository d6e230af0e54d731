#pragma once

#include <QAccessible>

#include <functional>

class QObject;
class QWidget;

namespace mivo {

// Gives a widget that Qt would announce as a generic pane the role a screen reader should
// announce instead: a status text as a label, the logo as an image, a heading as a heading.
// Its name is its accessible name, else a label's text. Call before the widget is named.
void setAccessibleRole(QWidget& widget, QAccessible::Role role);

// Qt may describe an object to screen readers as soon as it exists, before its constructor
// could choose how; drops such a description unless `chosen` says it is the chosen one, so
// that the next one asked for comes from the factories as they are now.
void describeAnewUnless(QObject& object,
                        const std::function<bool(const QAccessibleInterface&)>& chosen);

} // namespace mivo

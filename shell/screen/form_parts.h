#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace mivo {

// The pieces every form layer is made of, dressed by formStyleSheet().

// A field's label; the field is named after it for a screen reader as well.
QLabel* fieldLabel(const QString& text, QWidget* field, QWidget* parent);

enum class ActionKind { Filled, Text };

// A button of the form's action row. Enter does not press it unless the form says so: in a
// text field Enter belongs to the field.
QPushButton* actionButton(const QString& text, const QString& name, ActionKind kind,
                          QWidget* parent);

enum class TextKind { Message, Note };

// Words of the form, shown as plain text whatever they contain, wrapped to the column.
QLabel* formText(const QString& text, const QString& name, TextKind kind, QWidget* parent);

} // namespace mivo

/*
 * Builds the labels and buttons of a form and marks each with a `formPart` property. The style
 * sheet selects on that property, and Qt evaluates such selectors when a widget is first polished,
 * so it is set at creation, before the widget is shown.
 */
#include "form_parts.h"

#include <QLabel>
#include <QPushButton>

namespace mivo {

QLabel* fieldLabel(const QString& text, QWidget* field, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("fieldLabel"));
    label->setProperty("formPart", QStringLiteral("fieldLabel"));
    label->setBuddy(field);
    // Named outright: Qt finds a buddy's label only among the field's siblings.
    field->setAccessibleName(text);
    return label;
}

QPushButton* actionButton(const QString& text, const QString& name, ActionKind kind,
                          QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setProperty("formPart", kind == ActionKind::Filled ? QStringLiteral("primary")
                                                               : QStringLiteral("secondary"));
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter could press
    // it.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel* formText(const QString& text, const QString& name, TextKind kind, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setProperty("formPart", kind == TextKind::Message ? QStringLiteral("message")
                                                             : QStringLiteral("note"));
    // QLabel's default format guesses, and would render text that looks like HTML as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace mivo

/*
 * A button of fixed size that runs the callback it was given when clicked, and shows hover, press
 * and focus through its own style sheet.
 */
#include "header_icon_button.h"

#include "app_theme.h"

namespace mivo {

namespace {
constexpr int kSide = 40;
constexpr int kIconSide = 20;
} // namespace

HeaderIconButton::HeaderIconButton(const QString& label, const QIcon& icon,
                                   std::function<void()> action, QWidget* parent)
    : QToolButton(parent) {
    setIcon(icon);
    setIconSize(QSize(kIconSide, kIconSide));
    setFixedSize(kSide, kSide);
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab; a click leaves the keyboard where it was, in the page.
    setFocusPolicy(Qt::TabFocus);
    // From a brightness of 100, hover gives 125 and press gives 80. A pressed button is usually
    // hovered too, so the pressed rule has to follow the hover rule to win.
    setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: none; border-radius: 10px; }"
                       "QToolButton:hover { background: %2; }"
                       "QToolButton:pressed { background: %3; }"
                       "QToolButton:focus { border: 2px solid %4; }")
            .arg(colours::headerButton.name(), colours::headerButton.lighter(125).name(),
                 colours::headerButton.darker(125).name(), focusRingColour(colours::headerButton).name()));
    // Calling an empty std::function would throw, so a button without an action does nothing.
    connect(this, &QToolButton::clicked, this, [action = std::move(action)] {
        if (action) {
            action();
        }
    });
}

} // namespace mivo

#include "status_label.h"

#include "accessible_role.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace mivo {

StatusLabel::StatusLabel(int maximumTextWidth, QWidget* parent)
    : QWidget(parent), m_maximumTextWidth(maximumTextWidth) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Announced whole, also when the screen shows it cut short.
    setAccessibleRole(*this, QAccessible::StaticText);
}

void StatusLabel::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QString StatusLabel::shownText() const {
    const int room = std::min(width(), m_maximumTextWidth);
    return fontMetrics().elidedText(m_text, Qt::ElideRight, room);
}

QSize StatusLabel::sizeHint() const {
    // Rounded up, and a pixel to spare: elidedText cuts a text given exactly its own advance.
    const int textWidth =
        static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text))) + 1;
    return QSize(std::min(textWidth, m_maximumTextWidth), fontMetrics().height());
}

QSize StatusLabel::minimumSizeHint() const {
    return QSize(0, fontMetrics().height());
}

void StatusLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, shownText());
}

} // namespace mivo

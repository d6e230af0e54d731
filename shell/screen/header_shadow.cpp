/*
 * Paints a vertical fade from faint black, alpha 46 of 255, to fully transparent.
 */
#include "header_shadow.h"

#include <QLinearGradient>
#include <QPainter>

namespace mivo {

HeaderShadow::HeaderShadow(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
    // The strip lies over other widgets, so clicks on it must reach them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void HeaderShadow::paintEvent(QPaintEvent*) {
    QLinearGradient fade(0, 0, 0, height());
    fade.setColorAt(0, QColor(0, 0, 0, 46));
    fade.setColorAt(1, QColor(0, 0, 0, 0));
    QPainter(this).fillRect(rect(), fade);
}

} // namespace mivo

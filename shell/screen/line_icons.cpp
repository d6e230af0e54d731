#include "line_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace mivo {

namespace {

// Drawn on a 24 by 24 grid: `stroke` with a round pen, `fill` solid.
struct Drawing {
    QPainterPath stroke;
    QPainterPath fill;
};

constexpr double kGrid = 24.0;
constexpr double kStrokeWidth = 2.0;

Drawing house() {
    Drawing drawing;
    QPainterPath& path = drawing.stroke;
    // Roof.
    path.moveTo(3, 11.5);
    path.lineTo(12, 3.5);
    path.lineTo(21, 11.5);
    // Walls and floor, with the door left open in the floor line.
    path.moveTo(10, 20.5);
    path.lineTo(5.5, 20.5);
    path.lineTo(5.5, 9.5);
    path.moveTo(18.5, 9.5);
    path.lineTo(18.5, 20.5);
    path.lineTo(14, 20.5);
    // Door.
    path.moveTo(10, 20.5);
    path.lineTo(10, 14.5);
    path.lineTo(14, 14.5);
    path.lineTo(14, 20.5);
    return drawing;
}

Drawing refresh() {
    Drawing drawing;
    const QPointF centre(12, 12);
    const double radius = 7.5;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Clockwise from just below three o'clock round to one o'clock, leaving a gap for the head.
    constexpr double kStartDegrees = -20;
    constexpr double kSweepDegrees = -280;
    drawing.stroke.arcMoveTo(circle, kStartDegrees);
    drawing.stroke.arcTo(circle, kStartDegrees, kSweepDegrees);

    // The arrow head at the end, pointing on along the circle.
    const double end = (kStartDegrees + kSweepDegrees) * std::numbers::pi / 180.0;
    const QPointF tip = centre + QPointF(radius * std::cos(end), -radius * std::sin(end));
    const QPointF along(std::sin(end), std::cos(end)); // clockwise tangent, y down
    const QPointF across(std::cos(end), -std::sin(end));
    QPainterPath& head = drawing.fill;
    head.moveTo(tip + along * 4.2);
    head.lineTo(tip - along * 1.2 + across * 3.9);
    head.lineTo(tip - along * 1.2 - across * 3.9);
    head.closeSubpath();
    return drawing;
}

Drawing headset() {
    Drawing drawing;
    // Head band.
    drawing.stroke.arcMoveTo(QRectF(4, 3, 16, 16), 180);
    drawing.stroke.arcTo(QRectF(4, 3, 16, 16), 180, -180);
    // Microphone arm from the right ear cup to the mouth.
    drawing.stroke.moveTo(20, 17);
    drawing.stroke.cubicTo(20, 20, 18, 21, 15, 21);
    // Ear cups and the microphone.
    drawing.fill.addRoundedRect(QRectF(2.5, 11, 5, 7.5), 1.8, 1.8);
    drawing.fill.addRoundedRect(QRectF(16.5, 11, 5, 7.5), 1.8, 1.8);
    drawing.fill.addRoundedRect(QRectF(10, 19.5, 5.5, 3), 1.5, 1.5);
    return drawing;
}

Drawing drawingOf(LineIconShape shape) {
    switch (shape) {
    case LineIconShape::House:
        return house();
    case LineIconShape::Refresh:
        return refresh();
    case LineIconShape::Headset:
        return headset();
    }
    return {};
}

class LineIconEngine final : public QIconEngine {
public:
    LineIconEngine(LineIconShape shape, QColor colour)
        : m_shape(shape), m_colour(colour), m_drawing(drawingOf(shape)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const double side = std::min(rect.width(), rect.height());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.x() + (rect.width() - side) / 2.0,
                           rect.y() + (rect.height() - side) / 2.0);
        painter->scale(side / kGrid, side / kGrid);
        QColor colour = m_colour;
        if (mode == QIcon::Disabled) {
            colour.setAlphaF(0.38f);
        }
        painter->setPen(QPen(colour, kStrokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(m_drawing.stroke);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        painter->drawPath(m_drawing.fill);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // Drawn at the screen's own pixels, so that icons stay sharp at any display scaling.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
        // QIcon asks in device pixels before Qt 6.8, in logical ones since.
        const QSize devicePixels = size;
#else
        const QSize devicePixels = (QSizeF(size) * scale).toSize();
#endif
        QPixmap pixmap(devicePixels);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            paint(&painter, QRect(QPoint(0, 0), devicePixels), mode, state);
        }
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QIconEngine* clone() const override { return new LineIconEngine(m_shape, m_colour); }

private:
    LineIconShape m_shape;
    QColor m_colour;
    Drawing m_drawing;
};

} // namespace

QIcon lineIcon(LineIconShape shape, const QColor& colour) {
    return QIcon(new LineIconEngine(shape, colour));
}

} // namespace mivo

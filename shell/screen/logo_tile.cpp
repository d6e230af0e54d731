/*
 * Paints a square logo cropped to rounded corners; each paint draws from a pixmap kept at the
 * screen's real pixel size and rebuilt when that size changes.
 */
#include "logo_tile.h"

#include "accessible_role.h"
#include "app_assets.h"

#include <QPainter>
#include <QPainterPath>

namespace mivo {

LogoTile::LogoTile(int side, std::optional<Frame> frame, QWidget* parent)
    : QWidget(parent), m_frame(std::move(frame)) {
    setFixedSize(side, side);
    setAccessibleRole(*this, QAccessible::Graphic);
    setAccessibleName(QStringLiteral("Mivo CRM logo"));
}

const QPixmap& LogoTile::scaledLogo(QSize size, qreal scale) {
    // A 64 px tile at a scale of 1.5 needs 96 x 96 real pixels; the ratio set below makes that
    // pixmap measure 64 x 64 again when drawn.
    const QSize pixels = size * scale;
    if (m_scaled.size() != pixels) {
        // Scaled once per size: smooth scaling of the 512 px image on every paint is costly.
        m_scaled = QPixmap::fromImage(
            logoImage().scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(scale);
    }
    return m_scaled;
}

void LogoTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = m_frame ? m_frame->cornerRadius : 0;

    QPainterPath clip;
    clip.addRoundedRect(bounds, radius, radius);
    if (m_frame) {
        painter.fillPath(clip, Qt::white);
    }
    painter.save();
    painter.setClipPath(clip);
    const QPixmap& logo = scaledLogo(size(), devicePixelRatioF());
    const QSizeF logoSize = logo.deviceIndependentSize();
    // Centred, so an image wider than the tile gets a negative x and loses the same strip on both
    // sides.
    painter.drawPixmap(
        QPointF((width() - logoSize.width()) / 2, (height() - logoSize.height()) / 2), logo);
    painter.restore();
    // Drawn after the restore: the clip would cut away the outer half of the stroke.
    if (m_frame) {
        painter.setPen(QPen(m_frame->border, 1.5));
        painter.drawPath(clip);
    }
}

} // namespace mivo

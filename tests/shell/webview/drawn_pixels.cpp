/*
 * Measures how far a painted picture differs from a reference drawing, and makes such references
 * at the screen's real pixel size. A widget's place is turned into device pixels, the reference is
 * tried at each position in a given range, and the smallest share of differing pixels is the
 * result: 0 is a match, 1 means that all pixels are off.
 */
#include "drawn_pixels.h"

#include "app_assets.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace mivo::testing {
namespace {

// Blending leaves a few levels on an edge; a drawing enlarged from fewer pixels, or at
// another size, is off by far more.
constexpr int kTrace = 24;

// toSize() rounds to the nearest pixel: 15 at a scale of 1.25 is 18.75 and becomes 19.
QSize devicePixels(QSizeF logical, qreal scale) {
    return (logical * scale).toSize();
}

// One channel is enough: a difference of 24 still passes, 25 does not. Alpha is not compared.
bool off(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) > kTrace || std::abs(qGreen(a) - qGreen(b)) > kTrace ||
           std::abs(qBlue(a) - qBlue(b)) > kTrace;
}

double offShareAt(const QImage& seen, const QImage& wanted, QPoint at) {
    int offPixels = 0;
    for (int y = 0; y < wanted.height(); ++y) {
        // The rows are read as 32-bit pixels without a bounds check, so both images need such a
        // format and the reference must fit at this position; bestFit sees to both.
        const auto* row = reinterpret_cast<const QRgb*>(seen.constScanLine(at.y() + y));
        const auto* want = reinterpret_cast<const QRgb*>(wanted.constScanLine(y));
        for (int x = 0; x < wanted.width(); ++x) {
            offPixels += off(row[at.x() + x], want[x]);
        }
    }
    return double(offPixels) / (wanted.width() * wanted.height());
}

} // namespace

double bestFit(const QImage& picture, const QImage& reference, const QRect& places) {
    const QImage seen = picture.convertToFormat(QImage::Format_RGB32);
    const QImage wanted = reference.convertToFormat(QImage::Format_RGB32);
    // Also the answer when the reference fits at none of the places, so a bad range reads as a
    // complete mismatch.
    double best = 1;
    for (int top = places.top(); top <= places.bottom(); ++top) {
        for (int left = places.left(); left <= places.right(); ++left) {
            if (seen.rect().contains(QRect(QPoint(left, top), wanted.size()))) {
                best = std::min(best, offShareAt(seen, wanted, QPoint(left, top)));
            }
        }
    }
    return best;
}

QRect devicePixelsOf(const QWidget& widget, const QWidget& root, qreal scale) {
    // The position is scaled before it is rounded, so a fractional scale loses less than a pixel.
    const QPointF topLeft = QPointF(widget.mapTo(&root, QPoint(0, 0))) * scale;
    return QRect(topLeft.toPoint(), devicePixels(widget.size(), scale));
}

QImage logoAtScreenPixels(int side, qreal scale) {
    const QSize pixels = devicePixels(QSizeF(side, side), scale);
    QImage drawn(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; the fill also gives the logo's transparent parts a
    // known colour.
    drawn.fill(Qt::white);
    QPainter(&drawn).drawImage(
        0, 0, logoImage().scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return drawn;
}

QImage iconAtScreenPixels(const QIcon& icon, QSize logicalSize, qreal scale, QColor background) {
    QImage drawn(devicePixels(logicalSize, scale), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(background);
    // The icon's own drawing, never a pixmap of it.
    QPainter painter(&drawn);
    // The rectangle is already in device pixels, so the icon is drawn at its final size and not
    // enlarged afterwards.
    icon.paint(&painter, drawn.rect());
    return drawn;
}

} // namespace mivo::testing

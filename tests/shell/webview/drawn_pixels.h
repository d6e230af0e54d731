#pragma once

#include <QIcon>
#include <QImage>
#include <QRect>

class QWidget;

namespace mivo::testing {

// The share of `reference`'s pixels that `picture` shows off by more than a trace in any
// colour channel, with the reference's top left at the best of `places`.
double bestFit(const QImage& picture, const QImage& reference, const QRect& places);

// `widget`'s rectangle in the pixels of a grab of `root` at `scale`.
QRect devicePixelsOf(const QWidget& widget, const QWidget& root, qreal scale);

// The logo image scaled straight to a tile of `side` logical pixels at `scale`, on white.
QImage logoAtScreenPixels(int side, qreal scale);

// `icon` drawn from its own drawing straight into its pixels at `scale`, on `background`.
QImage iconAtScreenPixels(const QIcon& icon, QSize logicalSize, qreal scale, QColor background);

} // namespace mivo::testing

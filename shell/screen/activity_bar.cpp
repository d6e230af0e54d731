#include "activity_bar.h"

#include <QPainter>

namespace mivo {

namespace {
constexpr int kSweepMilliseconds = 1600;
constexpr double kSegmentShare = 0.35;
// Brighter than the seed, so the segment stands out against the dark header above it too.
const QColor kSegment{0x1E, 0x9A, 0x55};
const QColor kTrack{0xCD, 0xEB, 0xD8};
} // namespace

ActivityBar::ActivityBar(QWidget* parent) : QWidget(parent), m_sweep(this) {
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_sweep.setStartValue(0.0);
    m_sweep.setEndValue(1.0);
    m_sweep.setDuration(kSweepMilliseconds);
    m_sweep.setLoopCount(-1);
    connect(&m_sweep, &QVariantAnimation::valueChanged, this, [this] {
        // Under the error panel the bar stays shown but nothing of it can be seen.
        if (!visibleRegion().isEmpty()) {
            update();
        }
    });
}

void ActivityBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kTrack);
    // Starts a little way in, so the first frame already shows the segment.
    const double phase = m_sweep.currentValue().toDouble();
    const double left = (phase * (1 + kSegmentShare) - kSegmentShare * 0.4) * width();
    painter.fillRect(QRectF(left, 0, kSegmentShare * width(), height()), kSegment);
}

void ActivityBar::showEvent(QShowEvent*) {
    m_sweep.start();
}

void ActivityBar::hideEvent(QHideEvent*) {
    m_sweep.stop();
}

} // namespace mivo

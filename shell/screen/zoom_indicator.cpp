/*
 * A styled label laid over its host, hidden until showPercent gives it a level. Showing it starts
 * a single-shot timer that hides it again. The label also filters its host's events, so that it is
 * centred anew when the host is resized while it is visible.
 */
#include "zoom_indicator.h"

#include "accessible_role.h"
#include "app_theme.h"

#include <QEvent>

namespace mivo {
namespace {
constexpr int kTop = 12;
} // namespace

ZoomIndicator::ZoomIndicator(QWidget& host) : QLabel(&host) {
    setObjectName(QStringLiteral("zoomIndicator"));
    setAlignment(Qt::AlignCenter);
    setFont(appFont(15, QFont::DemiBold));
    setStyleSheet(QStringLiteral("#zoomIndicator { background: %1; color: white;"
                                 " border-radius: 10px; padding: 8px 18px; }")
                      .arg(colours::header.name()));
    // Clicks and wheel turns go to what lies beneath the label.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleRole(*this, QAccessible::Notification);
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDisplayTime);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
    host.installEventFilter(this);
    hide();
}

void ZoomIndicator::showPercent(int percent) {
    setText(QStringLiteral("%1%").arg(percent));
    setAccessibleName(QStringLiteral("Zoom %1%").arg(percent));
    // After setText, because adjustSize measures the new text.
    place();
    show();
    raise();
    // Starting a running timer begins its interval again.
    m_timer.start();
}

void ZoomIndicator::place() {
    adjustSize();
    const QWidget* host = parentWidget();
    // A label 100 wide in a host 800 wide goes to x = 350.
    move((host->width() - width()) / 2, kTop);
}

bool ZoomIndicator::eventFilter(QObject* watched, QEvent* event) {
    // A hidden label can wait: showPercent places it before showing it.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        place();
    }
    return QLabel::eventFilter(watched, event);
}

} // namespace mivo

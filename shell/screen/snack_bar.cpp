/*
 * Shows a message bar along the bottom edge of a host widget, with an optional action button.
 * present creates, places and shows the bar, which then looks after itself: it follows the host's
 * resizes through an event filter and goes when its timer runs out or its action is clicked. The
 * returned pointer is therefore short-lived, and a caller that keeps it must watch for the bar's
 * deletion.
 */
#include "snack_bar.h"

#include "accessible_role.h"
#include "app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace mivo {

namespace {
const QColor kBarColour{0x2C, 0x33, 0x2E};
const QColor kTextColour{0xEE, 0xF3, 0xEF};
const QColor kActionColour{0x8E, 0xD7, 0xA7};
} // namespace

SnackBar* SnackBar::present(QWidget& host, const QString& message,
                            std::chrono::milliseconds displayTime, const QString& actionLabel,
                            std::function<void()> action) {
    auto* bar = new SnackBar(host, message, displayTime, actionLabel, std::move(action));
    // Placed before it is shown, so it does not flash up elsewhere; raised, since siblings may
    // cover it; timed last, so the display time is spent on screen.
    bar->placeAtBottom();
    bar->raise();
    bar->show();
    bar->m_timer.start();
    return bar;
}

SnackBar::SnackBar(QWidget& host, const QString& message, std::chrono::milliseconds displayTime,
                   const QString& actionLabel, std::function<void()> action)
    : QWidget(&host) {
    setObjectName(QStringLiteral("snackBar"));
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_message = new QLabel(message, this);
    // Markup in a message is shown as typed instead of being rendered.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setFont(appFont(14));
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, kTextColour);
    m_message->setPalette(palette);
    // Announced by a screen reader as it shows, as a notification is; it never takes the
    // keyboard from where the user is typing, and its action is reached by Tab.
    setAccessibleRole(*this, QAccessible::Notification);
    setAccessibleName(message);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 14, 24, 14);
    row->addWidget(m_message, 1);
    // Without an action no button is made and the label is ignored.
    if (action) {
        auto* button = new QPushButton(actionLabel, this);
        button->setObjectName(QStringLiteral("snackAction"));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(appFont(14, QFont::Bold));
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 4px 8px; }")
                                  .arg(kActionColour.name()));
        // The bar goes first: the action may open a form over the place where the bar was.
        connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
            hide();
            // Deferred, because the button is still delivering its clicked signal and would be
            // destroyed inside it.
            deleteLater();
            action();
        });
        row->addWidget(button);
    }

    m_timer.setSingleShot(true);
    m_timer.setInterval(displayTime);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        hide();
        deleteLater();
    });
    // The bar is not put in a layout of the host, so it has to watch for resizes itself.
    host.installEventFilter(this);
}

void SnackBar::placeAtBottom() {
    const QWidget& host = *parentWidget();
    // The text wraps, so the height depends on the width: two 20 px lines with the 14 px margins
    // take 68 px, which in a 700 px high host puts the bar at y = 632.
    const int barHeight = layout()->heightForWidth(host.width());
    const int height = barHeight > 0 ? barHeight : sizeHint().height();
    setGeometry(0, host.height() - height, host.width(), height);
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        placeAtBottom();
    }
    // The base filter lets the event through, so the host still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void SnackBar::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), kBarColour);
}

} // namespace mivo

#include "form_layer.h"

#include "report_dialog_style.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace mivo {
namespace {

const QColor kBackdrop(0, 0, 0, 138);

} // namespace

FormLayer::FormLayer(QWidget& host) : QWidget(&host), m_host(host) {
    setStyleSheet(reportDialogStyleSheet());
    setFocusPolicy(Qt::StrongFocus);
    m_host.installEventFilter(this);
    setGeometry(m_host.rect());
    hide();
}

void FormLayer::openWith(QWidget* first) {
    m_focusBefore = QApplication::focusWidget();
    m_openedAt.start();
    setGeometry(m_host.rect());
    show();
    raise();
    first->setFocus(Qt::PopupFocusReason);
    // Focus that strays under the layer while it is open (a page script, a page that loads, a
    // click elsewhere in the window) comes back to the form.
    connect(qApp, &QApplication::focusChanged, this, [this, first](QWidget*, QWidget* now) {
        if (isVisible() && now && now != this && !isAncestorOf(now) && m_host.isAncestorOf(now)) {
            first->setFocus(Qt::OtherFocusReason);
        }
    });
}

void FormLayer::closeLayer() {
    m_closed = true;
    hide();
    if (m_focusBefore) {
        m_focusBefore->setFocus(Qt::PopupFocusReason);
    }
    Q_EMIT closed();
}

void FormLayer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackdrop);
}

void FormLayer::mousePressEvent(QMouseEvent* event) {
    // The second click of a double click that opened the form lands here; it must not close
    // the form it just opened.
    const bool justOpened =
        m_openedAt.isValid() && m_openedAt.elapsed() < QApplication::doubleClickInterval();
    if (event->button() == Qt::LeftButton && !justOpened && m_card &&
        !m_card->geometry().contains(event->position().toPoint())) {
        reject();
    }
    // Taken here either way: nothing under the layer may see the click.
    event->accept();
}

void FormLayer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
    }
    event->accept();
}

// Tab and Backtab go round the form; the header and the page under the layer are out of reach.
bool FormLayer::focusNextPrevChild(bool next) {
    QWidget* current = QApplication::focusWidget();
    QWidget* candidate =
        current ? (next ? current->nextInFocusChain() : current->previousInFocusChain()) : nullptr;
    while (candidate && candidate != current) {
        // The layer itself takes focus only from a click on the backdrop: Tab passes it by.
        if (candidate != this && isAncestorOf(candidate) && candidate->isVisibleTo(this) &&
            candidate->isEnabled() && (candidate->focusPolicy() & Qt::TabFocus)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
    }
    return false;
}

// Keys typed in the form never trigger the window's shortcuts: they belong to the form.
bool FormLayer::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && isVisible()) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// The layer follows its host's size.
bool FormLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_host && event->type() == QEvent::Resize) {
        setGeometry(m_host.rect());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace mivo

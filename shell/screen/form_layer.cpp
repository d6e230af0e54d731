#include "form_layer.h"

#include "accessible_role.h"
#include "form_style.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace mivo {
namespace {

const QColor kBackdrop(0, 0, 0, 138);

// The layer that holds `widget`, if any.
const FormLayer* layerOf(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (const auto* layer = qobject_cast<const FormLayer*>(widget)) {
            return layer;
        }
    }
    return nullptr;
}

} // namespace

FormLayer::FormLayer(QWidget& host, const QString& title) : QWidget(&host), m_host(host) {
    setAccessibleRole(*this, QAccessible::Dialog);
    setWindowTitle(title);
    setAccessibleName(title);
    setStyleSheet(formStyleSheet());
    setFocusPolicy(Qt::StrongFocus);
    m_host.installEventFilter(this);
    setGeometry(m_host.rect());
    hide();
}

void FormLayer::setContent(const QString& name, QWidget* column,
                           std::initializer_list<QWidget*> actions) {
    auto* card = new QFrame(this);
    card->setObjectName(name + QStringLiteral("Card"));
    card->setProperty("formPart", QStringLiteral("card"));
    m_card = card;

    auto* heading = new QLabel(windowTitle(), card);
    heading->setObjectName(name + QStringLiteral("Heading"));
    heading->setProperty("formPart", QStringLiteral("heading"));
    setAccessibleRole(*heading, QAccessible::Heading);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QWidget* action : actions) {
        row->addWidget(action);
    }

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addWidget(heading);
    layout->addSpacing(16);
    layout->addWidget(column);
    layout->addSpacing(24);
    layout->addLayout(row);

    auto* centre = new QVBoxLayout(this);
    centre->setContentsMargins(24, 24, 24, 24);
    centre->addStretch(1);
    centre->addWidget(card, 0, Qt::AlignHCenter);
    centre->addStretch(1);
}

void FormLayer::openWith(QWidget* first) {
    m_focusBefore = QApplication::focusWidget();
    m_openedAt.start();
    setGeometry(m_host.rect());
    show();
    raise();
    first->setFocus(Qt::PopupFocusReason);
    // Focus that strays under the layer while it is open (a page script, a page that loads, a
    // click elsewhere in the window) comes back to the form; a form opened over this one keeps
    // it.
    connect(qApp, &QApplication::focusChanged, this, [this, first](QWidget*, QWidget* now) {
        const FormLayer* holder = layerOf(now);
        if (isVisible() && now && holder != this && !(holder && holder->isVisible()) &&
            m_host.isAncestorOf(now)) {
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

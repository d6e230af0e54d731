/*
 * Builds a centred white card over an opaque page background and lets its owner change the message
 * and the retry note later. A click on the button only calls the function given to the
 * constructor: the view neither hides itself nor reloads anything, so that is up to the callback
 * and the owner. The constructor creates the labels and the button that the other methods use, and
 * Qt's parent chain deletes them with the view.
 */
#include "page_error_view.h"

#include "accessible_role.h"
#include "app_theme.h"
#include "line_icons.h"
#include "logo_tile.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace mivo {
namespace {

QLabel* makeCardText(const QString& text, const QFont& font, const QColor& colour,
                     QWidget* parent) {
    QLabel* label = makePlainTextLabel(text, font, colour, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

PageErrorView::PageErrorView(const QString& message, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent) {
    // A promise to Qt that paintEvent covers the whole widget; an area left unfilled could show
    // old contents.
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("errorCard"));
    card->setFixedWidth(kCardWidth);
    // QLabel is itself a QFrame, so the rule names the card; a plain QFrame rule would also draw
    // the border around the texts.
    card->setStyleSheet(QStringLiteral("QFrame#errorCard { background: white; border: 1px solid %1;"
                                       " border-radius: 16px; }")
                            .arg(colours::cardBorder.name()));

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);
    column->addWidget(new LogoTile(64, std::nullopt, card), 0, Qt::AlignLeft);
    column->addSpacing(20);

    const QColor textColour = palette().color(QPalette::WindowText);
    auto* heading = makeCardText(QStringLiteral("CRM page open nahi ho paya"),
                                 appFont(22, QFont::ExtraBold), textColour, card);
    heading->setObjectName(QStringLiteral("errorHeading"));
    setAccessibleRole(*heading, QAccessible::Heading);
    column->addWidget(heading);
    column->addSpacing(8);

    m_message = makeCardText(message, appFont(14), QColor(0x45, 0x51, 0x4A), card);
    m_message->setObjectName(QStringLiteral("errorMessage"));
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_message);
    m_retryNote = makeCardText(QString(), appFont(12), QColor(0x6B, 0x78, 0x70), card);
    m_retryNote->setObjectName(QStringLiteral("retryNote"));
    m_retryNote->setContentsMargins(0, 8, 0, 0);
    // Hidden, the note takes no room in the layout, its 8 px top margin included.
    m_retryNote->hide();
    column->addWidget(m_retryNote);
    column->addSpacing(24);

    m_retry = new QPushButton(lineIcon(LineIconShape::Refresh, Qt::white),
                                  QStringLiteral("Try Again"), card);
    m_retry->setObjectName(QStringLiteral("tryAgainButton"));
    m_retry->setIconSize(QSize(18, 18));
    m_retry->setFont(appFont(14, QFont::DemiBold));
    styleFilledButton(*m_retry, colours::seed, Qt::white);
    // The callback lives in the connection, so it lasts as long as the button; an empty one makes
    // the click do nothing.
    connect(m_retry, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] {
        if (onRetry) {
            onRetry();
        }
    });
    column->addWidget(m_retry, 0, Qt::AlignLeft);

    // Equal stretches on both sides centre the card; with the 24 px margins the page wants at
    // least 560 + 48 = 608 px of width.
    auto* centred = new QHBoxLayout();
    centred->addStretch();
    centred->addWidget(card);
    centred->addStretch();
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(24, 24, 24, 24);
    page->addStretch();
    page->addLayout(centred);
    page->addStretch();
}

void PageErrorView::setMessage(const QString& message) {
    m_message->setText(message);
}

void PageErrorView::focusRetry() {
    m_retry->setFocus(Qt::OtherFocusReason);
}

QString PageErrorView::message() const {
    return m_message->text();
}

void PageErrorView::setRetryNote(const QString& note) {
    // The text is set even when empty, so retryNote() is empty whenever the line has been hidden.
    m_retryNote->setText(note);
    m_retryNote->setVisible(!note.isEmpty());
}

QString PageErrorView::retryNote() const {
    return m_retryNote->text();
}

void PageErrorView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), colours::pageBackground);
}

} // namespace mivo

/*
 * A small bar over the top right corner of the web view that searches the page for the text in its
 * field. Typing, the buttons and Return all lead to search(), which only starts the find; the
 * count comes back later through findTextFinished to showResult(). The bar filters the view's
 * events to follow its size and the field's events to catch Return. Closing keeps the text, so the
 * next open() searches for it again.
 */
#include "find_bar.h"

#include "accessible_role.h"
#include "app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>

namespace mivo {
namespace {

constexpr int kMargin = 12;
constexpr int kWidth = 380;

// The arrow buttons carry no text, so the label serves as both the tooltip and the name screen
// readers speak.
QToolButton* barButton(const QString& label, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setAutoRaise(true);
    // Reached with Tab from the field; a click leaves the keyboard in the field.
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

QString findResultText(int activeMatch, int numberOfMatches) {
    if (numberOfMatches <= 0) {
        return QStringLiteral("No results");
    }
    // The first of twelve matches reads "1/12".
    return QStringLiteral("%1/%2").arg(activeMatch).arg(numberOfMatches);
}

FindBar::FindBar(QWidget& view, QWebEnginePage& page)
    : QFrame(&view), m_view(view), m_page(&page) {
    setObjectName(QStringLiteral("findBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // The transparent 2px border holds the room for the focus ring, so nothing shifts when a
    // button or the field gains focus and only the colour changes.
    setStyleSheet(QStringLiteral("#findBar { background: white; border: 1px solid %1;"
                                 " border-radius: 8px; }"
                                 "#findBar QToolButton, #findField { border: 2px solid transparent;"
                                 " border-radius: 6px; }"
                                 "#findBar QToolButton:hover { background: %2; }"
                                 "#findBar QToolButton:focus, #findField:focus { border-color: %3; }")
                      .arg(colours::cardBorder.darker(115).name(), colours::pageBackground.name(),
                           focusRingColour(Qt::white).name()));
    setAccessibleRole(*this, QAccessible::ToolBar);
    setAccessibleName(QStringLiteral("Find in page"));

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("findField"));
    m_field->setPlaceholderText(QStringLiteral("Find in page"));
    m_field->setAccessibleName(QStringLiteral("Find in page"));
    m_field->setFrame(false);
    m_field->setFont(appFont(14));
    m_field->installEventFilter(this);

    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("findResult"));
    m_result->setFont(appFont(13));
    // A fixed least width keeps the field from changing size as short counts come and go, such as
    // "1/9" and "10/12".
    m_result->setMinimumWidth(72);
    m_result->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette palette = m_result->palette();
    palette.setColor(QPalette::WindowText, colours::secondaryText);
    m_result->setPalette(palette);

    auto* previous = barButton(QStringLiteral("Previous match"), this);
    previous->setArrowType(Qt::UpArrow);
    auto* next = barButton(QStringLiteral("Next match"), this);
    next->setArrowType(Qt::DownArrow);
    auto* closeButton = barButton(QStringLiteral("Close find bar"), this);
    closeButton->setText(QStringLiteral("\u00D7"));
    closeButton->setFont(appFont(18));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 6, 6);
    row->setSpacing(4);
    row->addWidget(m_field, 1);
    row->addWidget(m_result);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(closeButton);

    // textEdited comes only from the user's edits, not from text set by code.
    connect(m_field, &QLineEdit::textEdited, this, [this] { search(false); });
    connect(previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(closeButton, &QToolButton::clicked, this, &FindBar::dismiss);
    connect(&page, &QWebEnginePage::findTextFinished, this, &FindBar::showResult);
    // A new page has no highlight; searching again shows its own count.
    connect(&page, &QWebEnginePage::loadFinished, this, [this] {
        // Without the visibility test, each page load would bring the highlight back after the bar
        // was closed, because the field keeps its text.
        if (isVisible() && !m_field->text().isEmpty())
            search(false);
    });

    view.installEventFilter(this);
    // Hidden explicitly, so that showing the view does not show the bar with it; open() does that.
    hide();
}

void FindBar::open() {
    // Qt WebEngine's view tells screen readers only about its page: over the view as its
    // sibling, the bar is read out too.
    if (QWidget* host = m_view.parentWidget(); host && parentWidget() != host) {
        // setParent() hides the widget and makes its position relative to the new parent, so
        // place() and show() have to follow it.
        setParent(host);
    }
    place();
    show();
    raise();
    m_field->setFocus(Qt::ShortcutFocusReason);
    // The text of the last search is selected, so typing replaces it.
    m_field->selectAll();
    if (!m_field->text().isEmpty()) {
        search(false);
    }
}

void FindBar::dismiss() {
    // Hidden before the empty search below, so that showResult() ignores whatever that search
    // answers.
    hide();
    m_result->clear();
    if (m_page) {
        // An empty search ends the find and takes its highlight off the page.
        m_page->findText(QString());
    }
    // The keyboard goes back to the view; otherwise it would have been left with a hidden field.
    m_view.setFocus(Qt::OtherFocusReason);
}

void FindBar::findNext() {
    // Searching for the same text again moves the engine on to the next match, so no position is
    // kept here.
    search(false);
}

void FindBar::findPrevious() {
    search(true);
}

QString FindBar::resultText() const {
    return m_result->text();
}

QString FindBar::text() const {
    return m_field->text();
}

void FindBar::search(bool backward) {
    if (!m_page)
        return;
    const QString text = m_field->text();
    if (text.isEmpty()) {
        m_result->clear();
        // Once the field is emptied, the old highlight has to be taken off the page too.
        m_page->findText(QString());
        return;
    }
    m_page->findText(text, backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

void FindBar::showResult(const QWebEngineFindTextResult& result) {
    // Answers that arrive after the bar closed or the text was cleared show nothing.
    if (!isVisible() || m_field->text().isEmpty())
        return;
    m_result->setText(findResultText(result.activeMatch(), result.numberOfMatches()));
}

void FindBar::place() {
    // The bar narrows with the view to keep both margins: a view 300 wide gives 276, one 800 wide
    // gives the full 380.
    const int width = qMin(kWidth, m_view.width() - 2 * kMargin);
    const int height = sizeHint().height();
    // mapTo() needs the view itself or one of its ancestors, which holds both before and after
    // open() changes the parent. For a view 800 wide at the parent's left edge, the bar starts at
    // 800 - 380 - 12 = 408.
    const QPoint corner = m_view.mapTo(parentWidget(), QPoint(m_view.width(), 0));
    setGeometry(corner.x() - width - kMargin, corner.y() + kMargin, width, height);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_view && event->type() == QEvent::Resize) {
        // The resize is not consumed: it goes on to the view, which needs it as well.
        place();
    } else if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift with Return searches backward. Returning true keeps the key from the field, so
            // it is handled once.
            search(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Keys that the field or a button leaves unhandled come up to the bar as their parent, so Escape
// closes it from either.
void FindBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace mivo

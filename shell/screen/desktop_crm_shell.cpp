#include "desktop_crm_shell.h"

#include "activity_bar.h"
#include "app_header.h"
#include "desktop_crm_shell_state.h"
#include "header_shadow.h"
#include "layer_stack.h"
#include "page_error_view.h"
#include "snack_bar.h"

#include <QVBoxLayout>

namespace mivo {
namespace {

bool takesTab(const QWidget& widget) {
    return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget.isEnabled() &&
           widget.isVisibleTo(widget.window()) && !widget.focusProxy();
}

bool within(const QWidget* area, const QWidget* widget) {
    return area && widget && (area == widget || area->isAncestorOf(widget));
}

// A message's action: shown over the window's bottom, outside the header and the content.
bool onSnackBar(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const SnackBar*>(widget)) {
            return true;
        }
    }
    return false;
}

} // namespace

DesktopCrmShell::DesktopCrmShell(DesktopCrmShellState& state, QWidget* webView, QWidget* parent)
    : QWidget(parent), m_state(state), m_webView(webView) {
    // The actions are started, not awaited: the screen stays responsive while they run.
    m_header = new AppHeader(
        m_state.versionLabel(), m_state.statusText(), [state = &m_state] { state->openHome(); },
        [state = &m_state] { state->reload(); }, [state = &m_state] { state->openReportDialog(); },
        this);

    m_content = new LayerStack(this);
    if (!m_webView) {
        m_webView = new QWidget();
        m_webView->setObjectName(QStringLiteral("emptyPage"));
    }
    m_content->addLayer(m_webView, LayerStack::Placement::Fill);
    m_progressBar = new ActivityBar();
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_content->addLayer(m_progressBar, LayerStack::Placement::TopEdge);
    m_errorView = new PageErrorView(QString(), [state = &m_state] { state->reload(); });
    m_errorView->setObjectName(QStringLiteral("pageErrorView"));
    // Shown only for a page that failed; the start does not lay it out.
    m_content->addLayer(m_errorView, LayerStack::Placement::Fill, LayerStack::Shown::No);
    m_shadow = new HeaderShadow();
    m_content->addLayer(m_shadow, LayerStack::Placement::TopEdge);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_content, 1);

    connect(&m_state, &DesktopCrmShellState::stateChanged, this, &DesktopCrmShell::redraw);
    redraw();
    // Typing goes to the page from the start, not to the first header button.
    setFocusProxy(m_webView);
    m_webView->setFocus();
}

void DesktopCrmShell::redraw() {
    m_header->setVersionText(m_state.versionLabel());
    m_header->setStatusText(m_state.statusText());
    m_progressBar->setVisible(m_state.progress() < 100);
    const std::optional<QString>& error = m_state.lastError();
    m_errorView->setMessage(error.value_or(QString()));
    const std::optional<int>& countdown = m_state.retryCountdown();
    m_errorView->setRetryNote(countdown ? QStringLiteral("Trying again in %1 s").arg(*countdown)
                                        : QString());
    if (error.has_value() == m_errorView->isVisibleTo(this)) {
        return;
    }
    // The keyboard never stays on what the panel hides: it moves to "Try Again" when the
    // panel covers the page it was in, and back to the page when the panel goes.
    QWidget* focus = window()->focusWidget();
    if (error) {
        // Over whatever the page put over itself (the find bar), under the header's shadow.
        m_errorView->raise();
        m_shadow->raise();
        m_errorView->setVisible(true);
        if (m_content->isAncestorOf(focus)) {
            m_errorView->focusRetry();
        }
    } else {
        if (within(m_errorView, focus) && m_webView) {
            m_webView->setFocus(Qt::OtherFocusReason);
        }
        m_errorView->setVisible(false);
    }
}

QList<QWidget*> DesktopCrmShell::tabStops() const {
    const bool panelShown = m_errorView->isVisibleTo(this);
    QList<QWidget*> header;
    QList<QWidget*> content;
    QList<QWidget*> snack;
    QWidget* start = window();
    for (QWidget* widget = start->nextInFocusChain(); widget != start;
         widget = widget->nextInFocusChain()) {
        if (!takesTab(*widget)) {
            continue;
        }
        if (m_header->isAncestorOf(widget)) {
            header << widget;
        } else if (onSnackBar(widget)) {
            snack << widget;
        } else if (panelShown ? m_errorView->isAncestorOf(widget)
                              : m_content->isAncestorOf(widget) &&
                                    !m_errorView->isAncestorOf(widget)) {
            content << widget;
        }
    }
    // The page comes before what lies over it, whatever order the engine made its widgets in.
    if (!panelShown && m_webView) {
        QWidget* page = m_webView->focusProxy() ? m_webView->focusProxy() : m_webView.data();
        if (content.removeOne(page)) {
            content.prepend(page);
        }
    }
    // The message lies along the bottom, so its action comes last, while it shows.
    return header + content + snack;
}

bool DesktopCrmShell::focusNextPrevChild(bool next) {
    const QList<QWidget*> stops = tabStops();
    if (stops.isEmpty()) {
        return QWidget::focusNextPrevChild(next);
    }
    QWidget* focus = window()->focusWidget();
    qsizetype at = stops.indexOf(focus);
    for (qsizetype i = 0; at < 0 && i < stops.size(); ++i) {
        if (stops[i]->isAncestorOf(focus)) {
            at = i;
        }
    }
    const qsizetype count = stops.size();
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace mivo

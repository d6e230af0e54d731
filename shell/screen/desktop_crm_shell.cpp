#include "desktop_crm_shell.h"

#include "activity_bar.h"
#include "app_header.h"
#include "desktop_crm_shell_state.h"
#include "header_shadow.h"
#include "layer_stack.h"
#include "page_error_view.h"

#include <QVBoxLayout>

namespace mivo {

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
    m_content->addLayer(m_errorView, LayerStack::Placement::Fill);
    m_content->addLayer(new HeaderShadow(), LayerStack::Placement::TopEdge);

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
    m_errorView->setVisible(error.has_value());
}

} // namespace mivo

/*
 * Builds the application's root widget in dependency order: look and locale, then the controller,
 * the message queue listening to it, the optional web view and the shell that is given both. The
 * root is published through the navigator key last. On destruction the shell is deleted while the
 * controller still exists.
 */
#include "mivo_crm_desktop_app.h"

#include "accessible_window.h"
#include "app_theme.h"
#include "desktop_crm_shell.h"
#include "desktop_crm_shell_state.h"
#include "navigator_key.h"
#include "report_dialog_presenter.h"
#include "snack_queue.h"

#include <QLocale>
#include <QVBoxLayout>

namespace mivo {

MivoCrmDesktopApp::MivoCrmDesktopApp(Facilities facilities, const WebViewFactory& makeWebView,
                                     QWidget* parent)
    : QWidget(parent) {
    applyAppTheme();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QLocale::setDefault(english);
    setLocale(english);
    setWindowTitle(QStringLiteral("Mivo CRM"));

    m_state = std::make_unique<DesktopCrmShellState>(std::move(facilities));
    m_state->setReportDialogPresenter(presentReportDialog);
    auto* snacks = new SnackQueue(*this);
    connect(m_state.get(), &DesktopCrmShellState::snackRequested, snacks,
            [snacks](const QString& message) {
                // Without an attached root the message is dropped, not kept for later.
                if (navigatorKey().root()) {
                    snacks->show(message);
                }
            });
    connect(m_state.get(), &DesktopCrmShellState::actionSnackRequested, snacks,
            [snacks](const QString& message, const SnackAction& action) {
                if (navigatorKey().root()) {
                    snacks->show(message, action.label, action.run);
                }
            });
    // An empty factory gives a null web view, which the shell receives as it is.
    QWidget* webView = makeWebView ? makeWebView(*m_state) : nullptr;
    m_shell = new DesktopCrmShell(*m_state, webView, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_shell);

    navigatorKey().attach(this);
}

void MivoCrmDesktopApp::showEvent(QShowEvent* event) {
    // Shown, it is in the window it stays in.
    presentWindowToScreenReaders(*window());
    QWidget::showEvent(event);
}

MivoCrmDesktopApp::~MivoCrmDesktopApp() {
    // The shell is deleted by hand here: left to QWidget's destructor it would outlive m_state,
    // since members are destroyed before the base class deletes its children.
    m_state->detachScreen();
    // The screen and the web view in it talk to the controller: they go first.
    delete m_shell;
}

} // namespace mivo

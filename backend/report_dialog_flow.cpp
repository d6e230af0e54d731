#include "desktop_crm_shell_state.h"

#include "navigator_key.h"
#include "report_dialog.h"

#include <QApplication>
#include <QCoroSignal>
#include <QCoroTimer>

namespace mivo {
namespace {

// The window the dialog darkens: the root navigator's, else the active one, else the first
// window on screen.
QWidget* hostWindow() {
    if (QWidget* root = navigatorKey().root()) {
        return root->window();
    }
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->isWindow() &&
            !widget->windowFlags().testFlag(Qt::Popup)) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace

QCoro::Task<> DesktopCrmShellState::openReportDialog() {
    QPointer<DesktopCrmShellState> self(this);
    // Never open a modal dialog from inside the caller's callback (it may be the web engine's):
    // the event loop opens it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        co_return;

    QPointer<ReportDialog> dialog = new ReportDialog(hostWindow());
    connect(dialog, &ReportDialog::titleMissing, this,
            [this] { showSnack(QStringLiteral("Short title required hai.")); });
    dialog->open();
    // Resumes once the dialog has closed; a dialog torn down with its window never resumes
    // this, which only happens when the application ends.
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return;
    const std::optional<ReportDraft> draft = dialog->draft();
    dialog->deleteLater();
    if (!self || !draft)
        co_return;

    co_await sendReport(draft->issueType, draft->title, draft->description, draft->includeLogs);
}

} // namespace mivo

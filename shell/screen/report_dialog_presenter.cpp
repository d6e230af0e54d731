#include "report_dialog_presenter.h"

#include "navigator_key.h"
#include "report_dialog.h"

#include <QApplication>
#include <QCoroSignal>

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

// Resumes once the dialog has closed; a dialog torn down with its window never resumes this,
// which only happens when the application ends.
QCoro::Task<std::optional<ReportDraft>> waitForDraft(ReportDialog* opened) {
    QPointer<ReportDialog> dialog(opened);
    co_await qCoro(opened, &QDialog::finished);
    if (!dialog) {
        co_return std::nullopt;
    }
    std::optional<ReportDraft> draft = dialog->draft();
    dialog->deleteLater();
    co_return draft;
}

} // namespace

// Not a coroutine itself: the callback is connected before anything waits, so no copy of it
// lives in a coroutine frame.
QCoro::Task<std::optional<ReportDraft>> presentReportDialog(
    const std::function<void()>& onTitleMissing) {
    auto* dialog = new ReportDialog(hostWindow());
    QObject::connect(dialog, &ReportDialog::titleMissing, dialog, onTitleMissing);
    dialog->open();
    return waitForDraft(dialog);
}

} // namespace mivo

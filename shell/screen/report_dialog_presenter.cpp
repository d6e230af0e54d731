#include "report_dialog_presenter.h"

#include "navigator_key.h"
#include "report_dialog.h"

#include <QApplication>
#include <QCoroSignal>

namespace mivo {
namespace {

// The widget the dialog covers: the application root, which fills the window, else the
// active window, else the first window on screen.
QWidget* dialogHost() {
    if (QWidget* root = navigatorKey().root()) {
        return root;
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
    co_await qCoro(opened, &ReportDialog::closed);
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
QCoro::Task<std::optional<ReportDraft>>
presentReportDialog(const std::function<void()>& onTitleMissing) {
    QWidget* host = dialogHost();
    if (!host) {
        return []() -> QCoro::Task<std::optional<ReportDraft>> { co_return std::nullopt; }();
    }
    auto* dialog = new ReportDialog(*host);
    QObject::connect(dialog, &ReportDialog::titleMissing, dialog, onTitleMissing);
    dialog->open();
    return waitForDraft(dialog);
}

} // namespace mivo

#include "report_dialog_presenter.h"

#include "navigator_key.h"
#include "report_dialog.h"

#include <QCoroSignal>

namespace mivo {
namespace {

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
    QWidget* host = formLayerHost();
    if (!host) {
        return []() -> QCoro::Task<std::optional<ReportDraft>> { co_return std::nullopt; }();
    }
    auto* dialog = new ReportDialog(*host);
    QObject::connect(dialog, &ReportDialog::titleMissing, dialog, onTitleMissing);
    dialog->open();
    return waitForDraft(dialog);
}

} // namespace mivo

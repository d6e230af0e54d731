#include "report_dialog_presenter.h"

#include "navigator_key.h"
#include "report_dialog.h"

namespace mivo {

// Not a coroutine itself: the callback is connected before anything waits, so no copy of it
// lives in a coroutine frame.
QCoro::Task<std::optional<ReportDraft>>
presentReportDialog(const QString& description, const std::function<void()>& onTitleMissing) {
    QWidget* host = formLayerHost();
    if (!host) {
        return []() -> QCoro::Task<std::optional<ReportDraft>> { co_return std::nullopt; }();
    }
    auto* dialog = new ReportDialog(*host);
    dialog->setDescription(description);
    QObject::connect(dialog, &ReportDialog::titleMissing, dialog, onTitleMissing);
    dialog->open();
    return answerOf(dialog, &ReportDialog::draft);
}

} // namespace mivo

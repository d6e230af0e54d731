#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace mivo {

// What the user confirmed with "Send to Admin"; title and description trimmed.
struct ReportDraft {
    QString issueType;
    QString title;
    QString description;
    bool includeLogs = true;
};

// Shows the report form over the whole window, with `description` in its description field,
// and completes when it closes: the draft, or nothing when it was cancelled. A copy of
// `onTitleMissing` runs for every "Send to Admin" refused for a blank title. Given by the
// screen, so that the controller never touches a widget.
using ReportDialogPresenter = std::function<QCoro::Task<std::optional<ReportDraft>>(
    const QString& description, const std::function<void()>& onTitleMissing)>;

} // namespace mivo

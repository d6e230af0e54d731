#pragma once

#include "report_draft.h"

namespace mivo {

// Shows the report dialog over the root navigator's window and completes when it closes.
QCoro::Task<std::optional<ReportDraft>> presentReportDialog(
    const QString& description, const std::function<void()>& onTitleMissing);

} // namespace mivo

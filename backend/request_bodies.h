#pragma once

#include "activity_event.h"
#include "app_version_info.h"

#include <QString>

#include <deque>
#include <optional>
#include <string>

namespace mivo {

inline constexpr std::size_t kReportedActivityLimit = 80;

// What an issue report says, apart from the version record and the machine.
struct ReportContent {
    QString issueType;
    QString title;
    std::optional<QString> description;
    QString currentUrl;
    std::optional<QString> pageTitle;
    std::optional<QString> lastError;
    bool includeLogs = true;
};

// The machine as the platform describes it.
struct MachineDescription {
    std::string hostName;
    std::string osVersion;
};

// Members in the order the CRM server's endpoint expects them.
OrderedJson registrationBody(const AppVersionInfo& info, const MachineDescription& machine);
OrderedJson reportBody(const ReportContent& content, const AppVersionInfo& info,
                       const MachineDescription& machine,
                       const std::deque<ActivityEvent>& activityLog);

// The text as a JSON string value; a lone surrogate is kept (as its own three-byte sequence)
// so that the encoder can escape it instead of losing it to a replacement character.
OrderedJson jsonText(const QString& text);

} // namespace mivo

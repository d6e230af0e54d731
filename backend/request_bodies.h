#pragma once

#include "activity_event.h"
#include "app_version_info.h"
#include "facilities.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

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
    // The records the report carries, newest first; empty without logs.
    std::vector<ActivityEvent> activityLogs;
};

// The machine as the platform describes it.
struct MachineDescription {
    std::string hostName;
    std::string osVersion;
};

// Throws FacilityError when the platform cannot describe the machine.
MachineDescription describeMachine(const PlatformInfo* platform);

// Members in the order the CRM server's endpoint expects them.
OrderedJson registrationBody(const AppVersionInfo& info, const MachineDescription& machine);
OrderedJson reportBody(const ReportContent& content, const AppVersionInfo& info,
                       const MachineDescription& machine);

// The text as a JSON string value; a lone surrogate is kept (as its own three-byte sequence)
// so that the encoder can escape it instead of losing it to a replacement character.
OrderedJson jsonText(const QString& text);

} // namespace mivo

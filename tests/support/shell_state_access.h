#pragma once

#include "desktop_crm_shell_state.h"
#include "request_bodies.h"

#include <deque>
#include <string>
#include <vector>

namespace mivo::testing {

inline const std::deque<ActivityEvent>& activityLog(const DesktopCrmShellState& state) {
    return state.activityLog().records();
}
// The records a report sent now would carry.
inline std::vector<ActivityEvent> reportedActivity(const DesktopCrmShellState& state) {
    return state.activityLog().newest(kReportedActivityLimit);
}
// The types of the records, newest first as the log keeps them.
inline std::vector<std::string> recordedTypes(const DesktopCrmShellState& state) {
    std::vector<std::string> types;
    for (const auto& record : activityLog(state)) types.push_back(record.type());
    return types;
}
inline bool hasApiToken(const DesktopCrmShellState& state) {
    return state.hasApiToken();
}
inline bool installSyncRunning(const DesktopCrmShellState& state) {
    return state.installSyncRunning();
}
inline bool screenAttached(const DesktopCrmShellState& state) {
    return state.screenAttached();
}

} // namespace mivo::testing

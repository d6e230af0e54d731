#pragma once

#include "desktop_crm_shell_state.h"
#include "request_bodies.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace mivo::testing {

// Reads the controller's fields that nothing on screen shows, on any controller (the screen's
// own included): pointers to its protected members, formed in a subclass, apply to any object.
struct ShellStateAccess : DesktopCrmShellState {
    static const ActivityLog& log(const DesktopCrmShellState& state) {
        return state.*(&ShellStateAccess::m_activityLog);
    }
    static const std::optional<QString>& token(const DesktopCrmShellState& state) {
        return state.*(&ShellStateAccess::m_apiToken);
    }
    static bool installSyncRunning(const DesktopCrmShellState& state) {
        return state.*(&ShellStateAccess::m_installSyncRunning);
    }
    static bool screenAttached(const DesktopCrmShellState& state) {
        return state.*(&ShellStateAccess::m_screenAttached);
    }
};

inline const std::deque<ActivityEvent>& activityLog(const DesktopCrmShellState& state) {
    return ShellStateAccess::log(state).records();
}
// The records a report sent now would carry.
inline std::vector<ActivityEvent> reportedActivity(const DesktopCrmShellState& state) {
    return ShellStateAccess::log(state).newest(kReportedActivityLimit);
}
// The types of the records, newest first as the log keeps them.
inline std::vector<std::string> recordedTypes(const DesktopCrmShellState& state) {
    std::vector<std::string> types;
    for (const auto& record : activityLog(state)) types.push_back(record.type());
    return types;
}
inline std::optional<QString> apiToken(const DesktopCrmShellState& state) {
    return ShellStateAccess::token(state);
}
inline bool hasApiToken(const DesktopCrmShellState& state) {
    return ShellStateAccess::token(state).has_value();
}
inline bool installSyncRunning(const DesktopCrmShellState& state) {
    return ShellStateAccess::installSyncRunning(state);
}
inline bool screenAttached(const DesktopCrmShellState& state) {
    return ShellStateAccess::screenAttached(state);
}

} // namespace mivo::testing

#pragma once

#include "desktop_crm_shell_state.h"

#include <deque>
#include <optional>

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

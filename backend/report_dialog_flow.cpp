#include "desktop_crm_shell_state.h"

namespace mivo {

// Replaced by the report dialog.
QCoro::Task<> DesktopCrmShellState::openReportDialog() {
    co_return;
}

} // namespace mivo

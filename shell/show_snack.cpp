#include "desktop_crm_shell_state.h"

namespace mivo {

// Replaced by the main screen's message bar.
void DesktopCrmShellState::showSnack(const QString&) {}

} // namespace mivo

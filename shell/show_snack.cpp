/*
 * Passes a message on as a signal; without a connected slot nothing happens.
 */
#include "desktop_crm_shell_state.h"

namespace mivo {

void DesktopCrmShellState::showSnack(const QString& message) {
    Q_EMIT snackRequested(message);
}

} // namespace mivo

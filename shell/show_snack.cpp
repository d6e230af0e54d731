#include "desktop_crm_shell_state.h"

#include "navigator_key.h"
#include "snack_bar.h"

namespace mivo {

void DesktopCrmShellState::showSnack(const QString& message) {
    Q_EMIT snackRequested(message);
    if (QWidget* root = navigatorKey().root()) {
        SnackBar::present(*root, message);
    }
}

} // namespace mivo

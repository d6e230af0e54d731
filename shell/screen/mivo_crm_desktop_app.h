#pragma once

#include "facilities.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace mivo {

class DesktopCrmShell;
class DesktopCrmShellState;

// The application root: sets the app's look, creates the controller and its one screen, and
// makes itself findable through the navigator key.
class MivoCrmDesktopApp : public QWidget {
    Q_OBJECT
public:
    // Builds the web view once, for the controller that will receive its events.
    using WebViewFactory = std::function<QWidget*(DesktopCrmShellState& state)>;

    MivoCrmDesktopApp(Facilities facilities, const WebViewFactory& makeWebView,
                      QWidget* parent = nullptr);
    ~MivoCrmDesktopApp() override;

    DesktopCrmShellState& state() const { return *m_state; }
    DesktopCrmShell& shell() const { return *m_shell; }

private:
    std::unique_ptr<DesktopCrmShellState> m_state;
    DesktopCrmShell* m_shell;
};

} // namespace mivo

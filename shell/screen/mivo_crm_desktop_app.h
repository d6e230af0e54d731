#pragma once

#include "facilities.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace mivo {

class DesktopCrmShell;
class DesktopCrmShellState;

// The application root: sets the app's look, creates the controller and its one screen, and
// makes itself findable through the navigator key. The window it is shown in is the one
// screen readers present as the application's.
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

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<DesktopCrmShellState> m_state;
    DesktopCrmShell* m_shell;
};

} // namespace mivo

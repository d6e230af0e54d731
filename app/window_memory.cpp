#include "window_memory.h"

#include "desktop_crm_shell_state.h"
#include "qt_window_manager.h"
#include "window_state_file.h"
#include "window_state_text.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace mivo {
namespace {

class CloseWatcher final : public QObject {
public:
    CloseWatcher(QWidget& window, QtWindowManager& windowManager, std::filesystem::path folder)
        : QObject(&window), m_windowManager(windowManager), m_folder(std::move(folder)) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWidget*>(watched);
        if (!window || !window->isVisible()) {
            // A window closed before it was ever shown has only the host's first rectangle.
            return false;
        }
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            // On a later turn: a window manager that maximises the window moves it and
            // changes its frame before it says that it is maximised.
            QTimer::singleShot(0, this, [this] { m_windowManager.noteNormalFrame(); });
            break;
        case QEvent::Close:
            if (const std::optional<WindowState> state = m_windowManager.currentWindowState()) {
                writeWindowState(m_folder, *state);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The module's window manager lives as long as the module, longer than the window.
    QtWindowManager& m_windowManager;
    std::filesystem::path m_folder;
};

} // namespace

std::optional<WindowState> storedWindowState(const std::optional<std::filesystem::path>& folder,
                                             DesktopCrmShellState& state) {
    if (!folder) {
        return std::nullopt;
    }
    StoredWindowState stored = readWindowState(*folder);
    if (stored.unreadable) {
        state.recordEvent("window_state_unreadable", {{"file", kWindowStateFileName}});
    }
    return std::move(stored.state);
}

void keepWindowStateAtClose(QWidget& window, QtWindowManager& windowManager,
                            std::filesystem::path folder) {
    new CloseWatcher(window, windowManager, std::move(folder));
}

} // namespace mivo

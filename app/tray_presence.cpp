#include "tray_presence.h"

#include "app_badge_displays.h"
#include "autostart_entry.h"
#include "autostart_file.h"
#include "desktop_crm_shell_state.h"
#include "qt_window_manager.h"
#include "tray_icon.h"
#include "tray_settings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace mivo {
namespace {

class TrayPresence final : public QObject {
public:
    TrayPresence(QWidget& window, QtWindowManager& windowManager, TrayIcon& tray,
                 std::optional<std::filesystem::path> folder, DesktopCrmShellState& state,
                 TraySettings settings)
        : QObject(&window), m_window(&window), m_windowManager(windowManager),
          m_tray(tray), m_folder(std::move(folder)), m_state(state), m_settings(settings) {
        tray.setTicks(settings.keepRunning, settings.startAtLogin);
        connect(&tray, &TrayIcon::clicked, this, &TrayPresence::toggleWindow);
        connect(&tray, &TrayIcon::showChosen, this, &TrayPresence::bringForward);
        connect(&tray, &TrayIcon::keepRunningChosen, this, [this](bool on) {
            TraySettings next = m_settings;
            next.keepRunning = on;
            choose(next);
        });
        connect(&tray, &TrayIcon::startAtLoginChosen, this, [this](bool on) {
            TraySettings next = m_settings;
            next.startAtLogin = on;
            choose(next);
        });
        connect(&tray, &TrayIcon::quitChosen, this, &TrayPresence::quit);
        // Qt would count the tray's menu among the windows and keep or end the program by it;
        // the window's close below decides instead.
        QApplication::setQuitOnLastWindowClosed(false);
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The theme's icon comes after the start; the tray shows the same as the window.
        if (watched == m_window && event->type() == QEvent::ApplicationWindowIconChange) {
            m_tray.setIcon(QApplication::windowIcon());
            return false;
        }
        if (watched != m_window || event->type() != QEvent::Close || m_quitting) {
            return false;
        }
        if (m_settings.keepRunning) {
            // Filters installed later (the window's state kept at close) have seen it already.
            event->ignore();
            m_window->hide();
            return true;
        }
        // The close goes on; once the window is off the screen the program ends as without a
        // tray.
        QTimer::singleShot(0, this, [this] {
            if (m_window && !m_window->isVisible()) {
                QCoreApplication::quit();
            }
        });
        return false;
    }

private:
    void toggleWindow() {
        if (m_window->isVisible() && !m_window->isMinimized() && m_window->isActiveWindow()) {
            m_window->hide();
        } else {
            bringForward();
        }
    }

    void bringForward() {
        // Done by the time the call returns.
        m_windowManager.bringForward();
    }

    void quit() {
        m_quitting = true;
        // As the user would close it, so that its state is kept; then the loop ends.
        m_window->close();
        QCoreApplication::quit();
    }

    void choose(const TraySettings& next) {
        const bool entryConcerned = next.startAtLogin || m_settings.startAtLogin;
        m_settings = next;
        if (m_folder && !writeTraySettings(*m_folder, next)) {
            m_state.recordEvent("tray_settings_not_written", {{"file", kTraySettingsFileName}});
        }
        if (entryConcerned) {
            keepAutostartEntryInStep();
        }
    }

    void keepAutostartEntryInStep() {
        const auto entry =
            autostartEntryPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"),
                               QGuiApplication::desktopFileName().toStdString());
        const std::filesystem::path program =
            QCoreApplication::applicationFilePath().toStdString();
        if (!entry || !syncAutostartEntry(*entry, program, m_settings)) {
            m_state.recordEvent("autostart_entry_not_written",
                                {{"start_at_login", m_settings.startAtLogin}});
        }
    }

    QPointer<QWidget> m_window;
    // The module's window manager lives as long as the module, longer than the window.
    QtWindowManager& m_windowManager;
    TrayIcon& m_tray;
    std::optional<std::filesystem::path> m_folder;
    // The root, and so the controller, goes with the window, as this does.
    DesktopCrmShellState& m_state;
    TraySettings m_settings;
    bool m_quitting = false;
};

} // namespace

bool offerTray(QWidget& window, QtWindowManager& windowManager,
               const std::optional<std::filesystem::path>& folder, DesktopCrmShellState& state,
               AppBadgeDisplays& badges, bool startInTray) {
    // Lives with the application: the badge may still be shown while the window goes.
    TrayIcon* tray = TrayIcon::createIfAvailable(QApplication::windowIcon(), qApp);
    if (!tray) {
        return false;
    }
    TraySettings settings;
    if (folder) {
        const StoredTraySettings stored = readTraySettings(*folder);
        if (stored.unreadable) {
            state.recordEvent("tray_settings_unreadable", {{"file", kTraySettingsFileName}});
        }
        settings = stored.settings;
    }
    new TrayPresence(window, windowManager, *tray, folder, state, settings);
    badges.add(std::shared_ptr<AppBadgeDisplay>(tray, [](AppBadgeDisplay*) {}));
    return startInTray;
}

} // namespace mivo

#pragma once

#include "app_badge.h"

#include <QIcon>
#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace mivo {

// The program's icon in the desktop's tray (over the StatusNotifierItem protocol when a watcher
// is on the session bus, which Qt speaks), carrying the badge's count, with the program's menu.
// It only says what the user chose; what follows is its owner's.
class TrayIcon final : public QObject, public AppBadgeDisplay {
    Q_OBJECT
public:
    static constexpr char kShowText[] = "Show Mivo CRM";
    static constexpr char kKeepRunningText[] = "Keep running when the window is closed";
    static constexpr char kStartAtLoginText[] = "Start when I log in";
    static constexpr char kQuitText[] = "Quit";

    // Nothing where the desktop offers no tray.
    static TrayIcon* createIfAvailable(const QIcon& icon, QObject* parent);
    ~TrayIcon() override;

    void showBadge(const AppBadge& badge) override;
    // The program's icon changed (the theme's took the built-in one's place); the badge shown
    // stays on it.
    void setIcon(const QIcon& icon);
    // The ticks as they stand, without a signal.
    void setTicks(bool keepRunning, bool startAtLogin);

Q_SIGNALS:
    void clicked();
    void showChosen();
    void keepRunningChosen(bool on);
    void startAtLoginChosen(bool on);
    void quitChosen();

private:
    TrayIcon(const QIcon& icon, QObject* parent);

    QIcon m_icon;
    AppBadge m_badge;
    QSystemTrayIcon* m_tray;
    QMenu* m_menu;
    QAction* m_keepRunning;
    QAction* m_startAtLogin;
};

// The icon with the badge drawn on its corner: the count (99+ past 99) or a dot.
QIcon badgedIcon(const QIcon& icon, const AppBadge& badge);
// What the tray shows when the pointer rests on the icon.
QString trayToolTip(const AppBadge& badge);

} // namespace mivo

/*
 * Draws the badge onto the tray icon and passes clicks on the icon and choices in its menu on as
 * signals. The plain icon and the latest badge are both kept: when either changes, the picture is
 * drawn again from the two, so a new badge never lands on top of an old one.
 */
#include "tray_icon.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

namespace mivo {
namespace {

constexpr int kIconSize = 64;
constexpr std::uint64_t kMostShown = 99;
const QColor kBadgeColour(0xd9, 0x30, 0x25);

} // namespace

QIcon badgedIcon(const QIcon& icon, const AppBadge& badge) {
    if (badge.kind == AppBadge::Kind::None) {
        return icon;
    }
    QPixmap pixmap = icon.pixmap(kIconSize, kIconSize);
    // An icon without a picture gives a null pixmap, which cannot be painted on; the badge then
    // stands alone on a transparent square.
    if (pixmap.isNull()) {
        pixmap = QPixmap(kIconSize, kIconSize);
        pixmap.fill(Qt::transparent);
    }
    // width() counts device pixels while the painter works in logical ones; at a ratio of 1 the
    // two agree. With a ratio of 2 the badge would come out double in size and mostly outside the
    // picture.
    pixmap.setDevicePixelRatio(1);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = pixmap.width();
    const QString text = badge.kind == AppBadge::Kind::Count
                             ? (badge.count > kMostShown ? QStringLiteral("99+")
                                                         : QString::number(badge.count))
                             : QString();
    // On a side of 64 a dot is 128 / 5 = 25 pixels across and a count 192 / 5 = 38; the count's
    // circle starts at x = 26, which puts it against the top right corner.
    const int diameter = text.isEmpty() ? side * 2 / 5 : side * 3 / 5;
    const QRect circle(side - diameter, 0, diameter, diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBadgeColour);
    painter.drawEllipse(circle);
    if (!text.isEmpty()) {
        QFont font = painter.font();
        font.setBold(true);
        // Three characters, as in 99+, need smaller type to fit the circle: 12 pixels instead of
        // 19 for a diameter of 38.
        font.setPixelSize(text.size() > 2 ? diameter / 3 : diameter / 2);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(circle, Qt::AlignCenter, text);
    }
    // The painter lets go of the pixmap before the icon takes its copy.
    painter.end();
    return QIcon(pixmap);
}

QString trayToolTip(const AppBadge& badge) {
    switch (badge.kind) {
    case AppBadge::Kind::None:
        return QStringLiteral("Mivo CRM");
    case AppBadge::Kind::Mark:
        return QStringLiteral("Mivo CRM: something new");
    case AppBadge::Kind::Count:
        return QStringLiteral("Mivo CRM: %1 unread").arg(badge.count);
    }
    // Reached only by a value outside the three kinds.
    return QStringLiteral("Mivo CRM");
}

TrayIcon* TrayIcon::createIfAvailable(const QIcon& icon, QObject* parent) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return nullptr;
    }
    return new TrayIcon(icon, parent);
}

TrayIcon::TrayIcon(const QIcon& icon, QObject* parent)
    : QObject(parent), m_icon(icon), m_tray(new QSystemTrayIcon(icon, this)),
      m_menu(new QMenu()) {
    QAction* show = m_menu->addAction(QString::fromUtf8(kShowText));
    m_keepRunning = m_menu->addAction(QString::fromUtf8(kKeepRunningText));
    m_keepRunning->setCheckable(true);
    m_startAtLogin = m_menu->addAction(QString::fromUtf8(kStartAtLoginText));
    m_startAtLogin->setCheckable(true);
    m_menu->addSeparator();
    QAction* quit = m_menu->addAction(QString::fromUtf8(kQuitText));
    connect(show, &QAction::triggered, this, &TrayIcon::showChosen);
    // triggered, unlike toggled, is not emitted by setChecked, so setTicks can correct the ticks
    // without the owner hearing a choice nobody made. Its argument is the state after the click.
    connect(m_keepRunning, &QAction::triggered, this, &TrayIcon::keepRunningChosen);
    connect(m_startAtLogin, &QAction::triggered, this, &TrayIcon::startAtLoginChosen);
    connect(quit, &QAction::triggered, this, &TrayIcon::quitChosen);
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only a plain click counts; double clicks, middle clicks and the request for the
                // menu are passed over.
                if (reason == QSystemTrayIcon::Trigger) {
                    Q_EMIT clicked();
                }
            });
    m_tray->setContextMenu(m_menu);
    m_tray->setToolTip(trayToolTip({}));
    m_tray->show();
}

// The menu has no parent: a tray's menu is a window of its own.
TrayIcon::~TrayIcon() {
    // setContextMenu does not take ownership, so the menu is deleted here. The tray icon is a
    // child of this object and goes later, in QObject's destructor.
    delete m_menu;
}

void TrayIcon::showBadge(const AppBadge& badge) {
    m_badge = badge;
    m_tray->setIcon(badgedIcon(m_icon, badge));
    m_tray->setToolTip(trayToolTip(badge));
}

void TrayIcon::setIcon(const QIcon& icon) {
    m_icon = icon;
    m_tray->setIcon(badgedIcon(m_icon, m_badge));
}

void TrayIcon::setTicks(bool keepRunning, bool startAtLogin) {
    m_keepRunning->setChecked(keepRunning);
    m_startAtLogin->setChecked(startAtLogin);
}

} // namespace mivo

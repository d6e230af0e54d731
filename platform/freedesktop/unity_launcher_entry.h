#pragma once

#include "app_badge.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace mivo {

// The badge on the dock's entry through the launcher API that GNOME's and KDE's docks read
// (com.canonical.Unity.LauncherEntry on the session bus): an Update signal for every change,
// and Query for a dock that starts later.
class UnityLauncherEntry : public QObject, public AppBadgeDisplay {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.Unity.LauncherEntry")
public:
    using BusConnector = std::function<QDBusConnection()>;

    // `desktopFileName` names the desktop entry without ".desktop", as the docks know it. The
    // bus is first reached with the first badge, not at start.
    UnityLauncherEntry(const QString& desktopFileName, BusConnector connectBus,
                       QObject* parent = nullptr);

    void showBadge(const AppBadge& badge) override;

    static constexpr char kObjectPath[] = "/com/mivocrm/desktop/LauncherEntry";

public Q_SLOTS:
    // The entry's URI, and the properties last sent.
    QString Query(QVariantMap& properties) const;

Q_SIGNALS:
    void Update(const QString& appUri, const QVariantMap& properties);

private:
    BusConnector m_connectBus;
    std::optional<QDBusConnection> m_bus;
    QString m_appUri;
    QVariantMap m_properties;
};

// The badge's properties in the launcher API's terms.
QVariantMap launcherEntryProperties(const AppBadge& badge);

} // namespace mivo

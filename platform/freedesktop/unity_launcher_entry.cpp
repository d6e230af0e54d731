/*
 * Turns a badge into the property map that docks read, keeps the latest map and sends it out as a
 * D-Bus signal. The first showBadge opens the bus and exports this object; later ones replace the
 * map and emit again. Query answers from that same stored map.
 */
#include "unity_launcher_entry.h"

namespace mivo {

QVariantMap launcherEntryProperties(const AppBadge& badge) {
    // The API has no mark without a number: the docks draw "urgent" as one.
    const bool counted = badge.kind == AppBadge::Kind::Count;
    return {
        {QStringLiteral("count"), QVariant::fromValue(static_cast<qint64>(counted ? badge.count : 0))},
        {QStringLiteral("count-visible"), counted},
        {QStringLiteral("urgent"), badge.kind == AppBadge::Kind::Mark},
    };
}

UnityLauncherEntry::UnityLauncherEntry(const QString& desktopFileName, BusConnector connectBus,
                                       QObject* parent)
    : QObject(parent),
      m_connectBus(std::move(connectBus)),
      m_appUri(QStringLiteral("application://") + desktopFileName + QStringLiteral(".desktop")),
      m_properties(launcherEntryProperties({})) {}

void UnityLauncherEntry::showBadge(const AppBadge& badge) {
    if (!m_bus) {
        // m_bus is set even when the connection failed, so neither connecting nor registering is
        // tried a second time.
        m_bus = m_connectBus();
        if (m_bus->isConnected()) {
            m_bus->registerObject(QString::fromLatin1(kObjectPath), this,
                                  QDBusConnection::ExportAllSlots |
                                      QDBusConnection::ExportAllSignals);
        }
    }
    // Stored before the signal goes out, so that a Query prompted by it finds the new map.
    m_properties = launcherEntryProperties(badge);
    Q_EMIT Update(m_appUri, m_properties);
}

QString UnityLauncherEntry::Query(QVariantMap& properties) const {
    properties = m_properties;
    return m_appUri;
}

} // namespace mivo

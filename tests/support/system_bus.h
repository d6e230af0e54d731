#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace mivo::testing {

// A system bus of the test's own: a dbus-daemon made the process's system bus through
// DBUS_SYSTEM_BUS_ADDRESS. Start it before anything in the process reaches for the system bus.
class PrivateSystemBus {
public:
    PrivateSystemBus();
    ~PrivateSystemBus();
    bool running() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// logind or NetworkManager played by system_bus_standin on the process's system bus.
class SystemServiceStandIn {
public:
    explicit SystemServiceStandIn(const QStringList& arguments);
    ~SystemServiceStandIn();
    bool ready() const { return m_ready; }
    // Sends one command and waits until it has gone out on the bus.
    bool send(const QString& command);

private:
    bool waitForLine(const QByteArray& line);

    QProcess m_process;
    bool m_ready = false;
};

} // namespace mivo::testing

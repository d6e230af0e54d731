// Stands in for the system services the program listens to, on the system bus it is given
// (DBUS_SYSTEM_BUS_ADDRESS): "logind" takes org.freedesktop.login1 and sends PrepareForSleep
// when told "sleep true" or "sleep false" on standard input; "networkmanager STATE" takes
// org.freedesktop.NetworkManager with that NMState and changes it on "state N", as
// NetworkManager announces it. Prints "ready" once the name is taken and "done LINE" after
// each command.
#include "command_lines.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

#include <iostream>
#include <string>

namespace {

constexpr char kNetworkManager[] = "org.freedesktop.NetworkManager";
constexpr char kNetworkManagerPath[] = "/org/freedesktop/NetworkManager";

class Logind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
Q_SIGNALS:
    void PrepareForSleep(bool start);
};

// The manager object's properties, read with GetAll as NetworkManager's clients do.
class NetworkManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")
    Q_PROPERTY(uint State READ state)
    Q_PROPERTY(uint Connectivity READ connectivity)
public:
    uint stateValue = 0;
    uint state() const { return stateValue; }
    // NMConnectivityState follows the state: full when connected globally, none otherwise.
    uint connectivity() const { return stateValue == 70 ? 4 : 1; }
};

void announce(QDBusConnection& bus, const NetworkManager& manager) {
    const QVariantMap changed{{"State", manager.state()},
                              {"Connectivity", manager.connectivity()}};
    auto standard = QDBusMessage::createSignal(kNetworkManagerPath,
                                               "org.freedesktop.DBus.Properties",
                                               "PropertiesChanged");
    standard << QString::fromLatin1(kNetworkManager) << changed << QStringList();
    bus.send(standard);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString role = arguments.value(1);
    QDBusConnection bus = QDBusConnection::systemBus();

    Logind logind;
    NetworkManager manager;
    bool taken = false;
    if (role == "logind") {
        taken = bus.registerObject("/org/freedesktop/login1", &logind,
                                   QDBusConnection::ExportAllSignals) &&
                bus.registerService("org.freedesktop.login1");
    } else if (role == "networkmanager") {
        manager.stateValue = arguments.value(2).toUInt();
        taken = bus.registerObject(kNetworkManagerPath, &manager,
                                   QDBusConnection::ExportAllProperties) &&
                bus.registerService(kNetworkManager);
    }
    if (!taken) {
        std::cerr << "system_bus_standin: cannot stand in as '" << role.toStdString()
                  << "': " << bus.lastError().message().toStdString() << std::endl;
        return 1;
    }
    std::cout << "ready" << std::endl;

    mivo::testing::readCommandLines(application, [&](const QByteArray& line) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2 && words[0] == "sleep") {
            Q_EMIT logind.PrepareForSleep(words[1] == "true");
        } else if (words.size() == 2 && words[0] == "state") {
            manager.stateValue = words[1].toUInt();
            announce(bus, manager);
        }
        // The bus has the signal before the test hears of it.
        bus.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "GetId"));
        std::cout << "done " << line.toStdString() << std::endl;
    });
    return application.exec();
}

#include "system_bus_standin.moc"

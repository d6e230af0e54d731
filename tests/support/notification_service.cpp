// A desktop notification service for tests: takes org.freedesktop.Notifications on the session
// bus, writes every call it receives to standard output as one JSON line, and clicks or
// dismisses a notification when told so on standard input ("click ID", "dismiss ID").
#include "command_lines.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <iostream>
#include <string>

namespace {

// std::endl flushes each line, so a test reading through a pipe gets it at once.
void say(const QJsonObject& line) {
    std::cout << QJsonDocument(line).toJson(QJsonDocument::Compact).toStdString() << std::endl;
}

// Unpacks the image structure from the hint; the reads must follow the order of its D-Bus fields,
// with the pixel bytes last.
QJsonObject imageOf(const QVariant& hint) {
    int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
    bool alpha = false;
    QByteArray data;
    const auto argument = qvariant_cast<QDBusArgument>(hint);
    argument.beginStructure();
    argument >> width >> height >> stride >> alpha >> bits >> channels >> data;
    argument.endStructure();
    // The pixel in the middle, so that a test can tell the page's icon from another.
    const qsizetype middle = (height / 2) * stride + (width / 2) * channels;
    // With height 4, width 4, stride 16 and 4 channels, the middle is 2 * 16 + 2 * 4 = 40, so
    // bytes 40 to 43 are listed. The bound on the data size leaves the list shorter when the bytes
    // run out.
    QJsonArray centre;
    for (int i = 0; i < channels && middle + i < data.size(); ++i) {
        centre.append(static_cast<unsigned char>(data[middle + i]));
    }
    return {{"width", width}, {"height", height}, {"bytes", data.size()}, {"centre", centre}};
}

class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Starts at 1 because 0 in replaces_id means that nothing is replaced.
    uint nextId = 1;

public Q_SLOTS:
    QStringList GetCapabilities() {
        say({{"call", "GetCapabilities"}});
        return {"actions", "body", "body-markup", "icon-static"};
    }

    // Qt sends the returned name as the first output and the reference parameters after it, in
    // order.
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = "Mivo tests";
        version = "1";
        specVersion = "1.2";
        return "test-notification-service";
    }

    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout) {
        // A replacement keeps its id: replaces_id 5 returns 5 and leaves nextId alone.
        const uint id = replacesId != 0 ? replacesId : nextId++;
        // Of the hints only the names are written, since their values may be types that JSON
        // cannot hold; the image is summarised separately.
        QJsonObject line{{"call", "Notify"},
                         {"id", int(id)},
                         {"app_name", appName},
                         {"replaces_id", int(replacesId)},
                         {"app_icon", appIcon},
                         {"summary", summary},
                         {"body", body},
                         {"actions", QJsonArray::fromStringList(actions)},
                         {"hints", QJsonArray::fromStringList(hints.keys())},
                         {"expire_timeout", expireTimeout}};
        if (hints.contains("image-data"))
            line.insert("image", imageOf(hints.value("image-data")));
        say(line);
        return id;
    }

    void CloseNotification(uint id) {
        say({{"call", "CloseNotification"}, {"id", int(id)}});
        // Reason 3 tells the client that its own call closed the notification; 2, used below,
        // stands for a dismissal by the user.
        Q_EMIT NotificationClosed(id, 3);
    }

Q_SIGNALS:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString& actionKey);
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    NotificationService service;
    // The object is exported before the name is taken, so a client that sees the name appear can
    // call it straight away.
    if (!bus.registerObject("/org/freedesktop/Notifications", &service,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
        !bus.registerService("org.freedesktop.Notifications")) {
        std::cerr << "notification_service: cannot take the name: "
                  << bus.lastError().message().toStdString() << std::endl;
        return 1;
    }
    say({{"ready", true}});

    mivo::testing::readCommandLines(service, [&](const QByteArray& line) {
        const QList<QByteArray> words = line.split(' ');
        // A line that is not exactly two words is dropped without a "done" answer.
        if (words.size() != 2)
            return;
        const uint id = words[1].toUInt();
        if (words[0] == "click") {
            // The action goes out before the closing, so a client that forgets a notification once
            // it is closed still handles the click.
            Q_EMIT service.ActionInvoked(id, "default");
            Q_EMIT service.NotificationClosed(id, 2);
        } else if (words[0] == "dismiss") {
            Q_EMIT service.NotificationClosed(id, 2);
        }
        // Written after the signals are emitted, so a test can wait for it before checking their
        // effect.
        say({{"done", QString::fromLatin1(line)}});
    });
    return application.exec();
}

#include "notification_service.moc"

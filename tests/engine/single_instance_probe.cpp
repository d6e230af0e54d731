// A program that claims the single instance as MivoCRM does and says what it became.
// Usage: single_instance_probe LOCK_FILE SERVER_NAME PATIENCE_MS [LINK]
// Prints "first" and then "activated" for each later start and "link" with a JSON array of
// each link handed over, or "handed-over" / "unanswered" and ends with 0 / 1.
// Usage: single_instance_probe address
// Prints the user's lock file and socket, one a line, or "none".
// Usage: single_instance_probe send SERVER_NAME [LINK]
// Sends a well-formed message straight to the socket, without any check of its own; prints
// "connected" or "not-connected".
// Usage: single_instance_probe listen SERVER_NAME
// A listener without any check that takes every message and answers that it did: prints
// "listening", then "heard" and a JSON array of what it read.
#include "common/hand_over.h"
#include "single_instance.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

#include <iostream>

namespace {

int printAddress() {
    const auto address = mivo::engine::userInstanceAddress();
    if (!address) {
        std::cout << "none" << std::endl;
        return 0;
    }
    std::cout << address->lockFile.toStdString() << '\n'
              << address->serverName.toStdString() << std::endl;
    return 0;
}

int sendUnchecked(const QString& serverName, const std::optional<std::string>& link) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    const std::string message = *mivo::composeHandOver(link);
    if (!socket.waitForConnected(1000)) {
        std::cout << "not-connected" << std::endl;
        return 0;
    }
    // Said first: the other end may close before the message is on its way.
    std::cout << "connected" << std::endl;
    socket.write(message.data(), static_cast<qint64>(message.size()));
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return 0;
}

int listenUnchecked(const QString& serverName) {
    static QLocalServer server;
    QLocalServer::removeServer(serverName);
    server.setSocketOptions(QLocalServer::WorldAccessOption);
    if (!server.listen(serverName)) {
        std::cout << "not-listening" << std::endl;
        return 1;
    }
    QObject::connect(&server, &QLocalServer::newConnection, [] {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                const QString heard = QString::fromUtf8(socket->readAll());
                std::cout << "heard "
                          << QJsonDocument(QJsonArray{heard}).toJson(QJsonDocument::Compact)
                                 .toStdString()
                          << std::endl;
                socket->write("A");
            });
        }
    });
    std::cout << "listening" << std::endl;
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc == 2 && std::string(argv[1]) == "address") {
        return printAddress();
    }
    if (argc == 3 && std::string(argv[1]) == "listen") {
        return listenUnchecked(QString::fromLocal8Bit(argv[2]));
    }
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "send") {
        return sendUnchecked(QString::fromLocal8Bit(argv[2]),
                             argc == 4 ? std::optional<std::string>(argv[3]) : std::nullopt);
    }
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: single_instance_probe LOCK_FILE SERVER_NAME PATIENCE_MS [LINK]\n";
        return 2;
    }
    using mivo::engine::SingleInstance;
    std::optional<std::string> link;
    if (argc == 5) {
        link = argv[4];
    }
    const auto handOver = mivo::composeHandOver(link);
    if (!handOver) {
        std::cerr << "the link cannot be carried\n";
        return 2;
    }
    auto claim =
        SingleInstance::claim({QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])},
                              std::chrono::milliseconds(std::atoll(argv[3])), *handOver);
    switch (claim.outcome) {
    case SingleInstance::Outcome::HandedOver:
        std::cout << "handed-over" << std::endl;
        return 0;
    case SingleInstance::Outcome::Refused:
        std::cout << "refused" << std::endl;
        return 1;
    case SingleInstance::Outcome::Unanswered:
        std::cout << "unanswered" << std::endl;
        return 1;
    case SingleInstance::Outcome::First:
        break;
    }
    std::cout << (claim.instance ? "first" : "first-unguarded") << std::endl;
    if (claim.instance) {
        QObject::connect(claim.instance.get(), &SingleInstance::activationRequested, &application,
                         [] { std::cout << "activated" << std::endl; });
        QObject::connect(claim.instance.get(), &SingleInstance::linkHandedOver, &application,
                         [](const QString& handedOver) {
                             const auto line = QJsonDocument(QJsonArray{handedOver}).toJson(
                                 QJsonDocument::Compact);
                             std::cout << "link " << line.toStdString() << std::endl;
                         });
    }
    return application.exec();
}

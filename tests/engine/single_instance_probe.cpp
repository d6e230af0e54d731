// A program that claims the single instance as MivoCRM does and says what it became.
// Usage: single_instance_probe LOCK_FILE SERVER_NAME PATIENCE_MS [LINK]
// Prints "first" and then "activated" for each later start and "link" with a JSON array of
// each link handed over, or "handed-over" / "unanswered" and ends with 0 / 1.
#include "single_instance.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: single_instance_probe LOCK_FILE SERVER_NAME PATIENCE_MS [LINK]\n";
        return 2;
    }
    using mivo::engine::SingleInstance;
    const QString link = argc == 5 ? QString::fromUtf8(argv[4]) : QString();
    auto claim =
        SingleInstance::claim({QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])},
                              std::chrono::milliseconds(std::atoll(argv[3])), link);
    switch (claim.outcome) {
    case SingleInstance::Outcome::HandedOver:
        std::cout << "handed-over" << std::endl;
        return 0;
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

// A program that claims the single instance as MivoCRM does and says what it became.
// Usage: single_instance_probe LOCK_FILE SERVER_NAME PATIENCE_MS
// Prints "first" and then "activated" for each later start, or "handed-over" / "unanswered"
// and ends with 0 / 1.
#include "single_instance.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::cerr << "usage: single_instance_probe LOCK_FILE SERVER_NAME PATIENCE_MS\n";
        return 2;
    }
    using mivo::engine::SingleInstance;
    auto claim =
        SingleInstance::claim({QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])},
                              std::chrono::milliseconds(std::atoll(argv[3])));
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
    }
    return application.exec();
}

// Ends on the desktop's signals as MivoCRM does. Given "hang", its close never finishes: the
// event loop stays blocked after the first signal.
#include "termination_signals.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const bool hang = argc > 1 && std::strcmp(argv[1], "hang") == 0;
    auto* terminations = mivo::engine::TerminationSignals::install(&application);
    if (!terminations) {
        std::puts("not installed");
        return 3;
    }
    QObject::connect(terminations, &mivo::engine::TerminationSignals::received, &application,
                     [hang](int number) {
                         std::printf("received %d\n", number);
                         std::fflush(stdout);
                         while (hang) {
                             ::pause();
                         }
                         QCoreApplication::exit(0);
                     });
    std::puts("ready");
    std::fflush(stdout);
    return application.exec();
}

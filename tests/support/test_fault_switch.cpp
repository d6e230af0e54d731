#include "test_fault_switch.h"

#include "faults.h"

#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/socket.h>
#include <unistd.h>

namespace mivo::test {
namespace {

int requestWriteEnd = -1;

void onRequest(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(requestWriteEnd, &byte, 1);
}

} // namespace

void armFaultSwitch(QObject* context) {
    const char* kind = std::getenv("MIVO_TEST_FAULT");
    if (!kind || !*kind || requestWriteEnd >= 0) {
        return;
    }
    // A fault at a set time after the start, without a signal: the crash loop's early faults.
    if (const char* after = std::getenv("MIVO_TEST_FAULT_AFTER_MS"); after && *after) {
        QTimer::singleShot(std::atoi(after), context, [kind = std::string(kind)] {
            faultNow(kind, std::filesystem::temp_directory_path());
        });
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        return;
    }
    requestWriteEnd = ends[1];
    struct sigaction action {};
    action.sa_handler = onRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &action, nullptr);
    // On the event loop, in the main thread, as the program's own code would fault.
    auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context,
                     [kind = std::string(kind)] {
                         faultNow(kind, std::filesystem::temp_directory_path());
                     });
}

} // namespace mivo::test

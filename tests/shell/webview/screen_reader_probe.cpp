// The whole window on the stand-in server, for the screen reader test to read over AT-SPI.
// Prints "ready" once the sign-in page is on screen, then follows commands on standard input,
// one a line, answering each with "done": "report" opens the report form, "find" the find
// bar, "error" shows the error panel, "snack TEXT" a message.
#include "screen_reader_presence.h"
#include "find_bar.h"
#include "test_crm_origin.h"
#include "whole_window.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

void follow(const std::string& command, mivo::testing::WholeWindow& window) {
    if (command == "report") {
        window.state().openReportDialog();
    } else if (command == "find") {
        window.app().findChild<mivo::FindBar*>()->open();
    } else if (command == "error") {
        window.state().handlePageError({window.view().url(), true},
                                       QStringLiteral("net::ERR_CONNECTION_RESET"));

    } else if (command.rfind("snack ", 0) == 0) {
        window.state().showSnack(QString::fromStdString(command.substr(6)));
    }
}

} // namespace

int main(int argc, char** argv) {
    // The harness, never the product, sets these.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mivo-screen-reader-probe"));

    mivo::testing::DevServerProcess server(QStringLiteral("probe-token-61d0"));
    if (!server.running()) {
        std::cerr << "the stand-in CRM server did not start" << std::endl;
        return 1;
    }
    mivo::testing::overrideCrmOrigin(server.origin());
    // As the program's start does before its first web view.
    mivo::exposePagesToScreenReaders();
    mivo::testing::WholeWindow window(server, QStringLiteral("/login"));
    if (!window.waitForReadyAt(QStringLiteral("/login"), 60000)) {
        std::cerr << "the sign-in page did not load: "
                  << window.state().statusText().toStdString() << std::endl;
        return 1;
    }
    std::cout << "ready" << std::endl;

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[512];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            follow(pending.substr(0, end), window);
            pending.erase(0, end + 1);
            std::cout << "done" << std::endl;
        }
    });
    return application.exec();
}

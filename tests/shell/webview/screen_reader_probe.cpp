// The whole window on the stand-in server, for the screen reader test to read over AT-SPI,
// in a window of its own as the engine gives it. Prints "ready" once the sign-in page is on
// screen, then follows commands on standard input, one a line, answering each with "done":
// "report" opens the report form, "find" the find bar, "menu" the context menu on a misspelt
// word, "close menu" closes it, "error" shows the error panel, "snack TEXT" a message.
#include "screen_reader_presence.h"
#include "web_engine_start.h"
#include "find_bar.h"
#include "spell_check.h"
#include "test_crm_origin.h"
#include "whole_window.h"

#include <QApplication>
#include <QMenu>
#include <QSocketNotifier>
#include <QTest>
#include <QWebEngineContextMenuRequest>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

using mivo::testing::waitUntil;

QMenu* shownMenu(const QWidget& window) {
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        if (menu->isVisible()) {
            return menu;
        }
    }
    return nullptr;
}

// The word is marked a moment after it was typed; until then the menu has no suggestions.
bool openSpellingMenu(mivo::testing::WholeWindow& window,
                      const mivo::testing::DevServerProcess& server) {
    mivo::CrmWebView& view = window.view();
    mivo::testing::waitFor(view.loadRequest(server.url(QStringLiteral("/public/writing"))));
    if (!window.waitForReadyAt(QStringLiteral("/public/writing"))) {
        return false;
    }
    const auto field = window.evaluate(QStringLiteral(
        "(() => { const r = document.querySelector('#notes').getBoundingClientRect();"
        " return [r.left + 8, r.top + 10]; })()"));
    const QPoint start(field[0].get<int>(), field[1].get<int>());
    QWidget* page = view.focusProxy() ? view.focusProxy() : &view;
    QTest::mouseClick(page, Qt::LeftButton, {}, start);
    QTest::keyClicks(page, QStringLiteral("qoutation sent "));
    return waitUntil(
        [&] {
            if (QMenu* menu = shownMenu(*view.window())) {
                if (view.lastContextMenuRequest()->misspelledWord() == "qoutation") {
                    return true;
                }
                menu->close();
            }
            QTest::mouseClick(page, Qt::RightButton, {}, start);
            return waitUntil([&] { return shownMenu(*view.window()) != nullptr; }, 2000) &&
                   view.lastContextMenuRequest()->misspelledWord() == "qoutation";
        },
        30000);
}

bool follow(const std::string& command, mivo::testing::WholeWindow& window,
            const mivo::testing::DevServerProcess& server) {
    if (command == "menu") {
        return openSpellingMenu(window, server);
    } else if (command == "close menu") {
        if (QMenu* menu = shownMenu(*window.view().window())) {
            menu->close();
        }
    } else if (command == "report") {
        window.state().openReportDialog();
    } else if (command == "find") {
        window.app().findChild<mivo::FindBar*>()->open();
    } else if (command == "error") {
        window.state().handlePageError({window.view().url(), true},
                                       QStringLiteral("net::ERR_CONNECTION_RESET"));

    } else if (command.rfind("snack ", 0) == 0) {
        window.state().showSnack(QString::fromStdString(command.substr(6)));
    }
    return true;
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
    mivo::useDictionaryFolder(QStringLiteral(MIVO_TEST_DICTIONARY_DIR));
    // As the program's start does before its first web view.
    mivo::exposePagesToScreenReaders(mivo::screenReaderRunning);
    QWidget host;
    host.setWindowTitle(QStringLiteral("Mivo CRM Desktop"));
    mivo::testing::WholeWindow window(server, QStringLiteral("/login"), &host);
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
            const bool done = follow(pending.substr(0, end), window, server);
            pending.erase(0, end + 1);
            std::cout << (done ? "done" : "failed") << std::endl;
        }
    });
    return application.exec();
}

// MivoCRM on Linux: the same job as the Windows host, over Qt.
#include "application_icon.h"
#include "engine_project.h"
#include "engine_view.h"
#include "scene_graph_choice.h"
#include "single_instance.h"
#include "termination_signals.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <iostream>

namespace {

constexpr int kWindowX = 10;
constexpr int kWindowY = 10;
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;
// How long a start waits for a running program that holds the lock but does not listen: one
// that started at the same moment, or one still shutting down.
constexpr std::chrono::seconds kInstancePatience{10};

// The link the program was started with: the first argument that is no option, as the
// desktop entry's "%u" gives it.
QString startLink() {
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (const auto& argument : arguments) {
        if (!argument.startsWith(QLatin1Char('-'))) {
            return argument;
        }
    }
    return {};
}

void bringToFront(QWidget& window) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const bool openGlLeftOut = mivo::engine::leaveOutOpenGlIfUnused(arguments);
    // Qt WebEngine shares one GL context with the widgets; this must precede the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    // Also the class of the window's WM_CLASS, which the desktop entry names as StartupWMClass.
    QApplication::setApplicationName(QStringLiteral("MivoCRM"));
    QApplication::setDesktopFileName(QString::fromLatin1(mivo::engine::kDesktopName));

    // Before any web engine: two engines on one profile would share its cookies and log.
    using mivo::engine::SingleInstance;
    const QString link = startLink();
    auto claim =
        SingleInstance::claim(mivo::engine::userInstanceAddress(), kInstancePatience, link);
    switch (claim.outcome) {
    case SingleInstance::Outcome::HandedOver:
        return 0;
    case SingleInstance::Outcome::Unanswered:
        std::cerr << "Mivo CRM is already running but does not answer." << std::endl;
        return 1;
    case SingleInstance::Outcome::First:
        break;
    }
    mivo::engine::finishSceneGraphChoice(openGlLeftOut, arguments);
    // Before the engine: the window setup shows the window while the module starts, and the
    // window must carry its icon from the moment it is mapped.
    QApplication::setWindowIcon(mivo::engine::applicationIcon());

    mivo::engine::EngineProject project(mivo::engine::kProjectFolderName);
    for (const auto& argument : arguments) {
        project.entryPointArguments.push_back(argument.toStdString());
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Mivo CRM Desktop"));
    window.setGeometry(kWindowX, kWindowY, kWindowWidth, kWindowHeight);

    if (claim.instance) {
        QObject::connect(claim.instance.get(), &SingleInstance::activationRequested, &window,
                         [&window] { bringToFront(window); });
    }

    auto engine = mivo::engine::EngineView::create(project, window);
    if (!engine) {
        std::cerr << "Failed to create view controller." << std::endl;
        return 1;
    }
    if (claim.instance) {
        QObject::connect(claim.instance.get(), &SingleInstance::linkHandedOver, &window,
                         [&engine](const QString& handedOver) { engine->openLink(handedOver); });
    }
    if (!link.isEmpty()) {
        engine->openLink(link);
    }
    // Logout, shutdown and Ctrl+C close the window as the user would, and the exit is 0.
    // Quit too: before the window shows, closing it would not end the loop.
    if (auto* terminations = mivo::engine::TerminationSignals::install(&application)) {
        QObject::connect(terminations, &mivo::engine::TerminationSignals::received, &window,
                         [&window] {
                             window.close();
                             QCoreApplication::exit(0);
                         });
    }
    // Shown once the engine has had its first turn to draw, like the host's first frame.
    QTimer::singleShot(0, &window, [&window] {
        if (!window.isVisible())
            window.showNormal();
    });
    const int result = application.exec();
    engine.reset();
    return result == 0 ? 0 : 1;
}

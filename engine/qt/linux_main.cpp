// MivoCRM on Linux: the same job as the Windows host, over Qt.
#include "application_icon.h"
#include "engine_project.h"
#include "engine_view.h"
#include "scene_graph_choice.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <iostream>

namespace {

constexpr int kWindowX = 10;
constexpr int kWindowY = 10;
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;

} // namespace

int main(int argc, char** argv) {
    // Qt WebEngine shares one GL context with the widgets; this must precede the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    // Also the class of the window's WM_CLASS, which the desktop entry names as StartupWMClass.
    QApplication::setApplicationName(QStringLiteral("MivoCRM"));
    QApplication::setDesktopFileName(QString::fromLatin1(mivo::engine::kDesktopName));
    QApplication::setWindowIcon(mivo::engine::applicationIcon());

    mivo::engine::EngineProject project(mivo::engine::kProjectFolderName);
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
        project.entryPointArguments.push_back(arguments.back().toStdString());
    }
    mivo::engine::chooseSceneGraphBackend(arguments);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Mivo CRM Desktop"));
    window.setGeometry(kWindowX, kWindowY, kWindowWidth, kWindowHeight);

    auto engine = mivo::engine::EngineView::create(project, window);
    if (!engine) {
        std::cerr << "Failed to create view controller." << std::endl;
        return 1;
    }
    // Shown once the engine has had its first turn to draw, like the host's first frame.
    QTimer::singleShot(0, &window, [&window] {
        if (!window.isVisible()) window.showNormal();
    });
    const int result = application.exec();
    engine.reset();
    return result == 0 ? 0 : 1;
}

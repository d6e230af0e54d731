// The floor for the whole-program benchmark: a plain Qt WebEngine view in a window, nothing
// else. Built for the benchmark only, never installed.
#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc < 2) {
        return 1;
    }
    QWebEngineView view;
    view.setWindowTitle(QStringLiteral("Bare Qt WebEngine"));
    view.resize(1280, 820);
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    view.show();
    return app.exec();
}

// The floor for the whole-program benchmark: a plain Qt WebEngine view in a window, nothing
// else. Built for the benchmark only, never installed.
// Usage: bare_web_window URL [--disk-profile]
// With --disk-profile the page runs on a named profile kept on disk below the data location,
// with a disk cache and stored cookies, as the program's does; without it on the engine's
// default profile, kept in memory.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstring>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc < 2) {
        return 1;
    }
    const bool diskProfile = argc > 2 && std::strcmp(argv[2], "--disk-profile") == 0;
    QWebEngineView view;
    if (diskProfile) {
        const QString root =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/bare-web-window/webview");
        auto* profile = new QWebEngineProfile(QStringLiteral("bare"), &view);
        profile->setPersistentStoragePath(root + QStringLiteral("/storage"));
        profile->setCachePath(root + QStringLiteral("/cache"));
        profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
        profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        view.setPage(new QWebEnginePage(profile, &view));
    }
    view.setWindowTitle(QStringLiteral("Bare Qt WebEngine"));
    view.resize(1280, 820);
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    view.show();
    const int result = app.exec();
    if (diskProfile) {
        // The page must go before its profile.
        delete view.page();
    }
    return result;
}

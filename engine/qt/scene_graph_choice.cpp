#include "scene_graph_choice.h"

#include <QDir>
#include <QDirIterator>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cstdio>

namespace mivo::engine {
namespace {

// Asks the context the application already shares with the web engine, rather than paying for
// a second one.
QString currentGlRenderer() {
    QOpenGLContext* context = QOpenGLContext::globalShareContext();
    if (!context || !context->isValid())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context->format());
    surface.create();
    if (!surface.isValid() || !context->makeCurrent(&surface))
        return {};
    const auto* name =
        reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER));
    QString renderer = name ? QString::fromLatin1(name) : QString();
    context->doneCurrent();
    return renderer;
}

constexpr char kGlIntegrationVariable[] = "QT_XCB_GL_INTEGRATION";
// Wayland's counterpart: the buffers Qt hands the compositor. Without an integration of that
// name Qt draws into shared memory and never opens EGL.
constexpr char kWaylandBufferVariable[] = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";
constexpr char kNoIntegration[] = "none";

bool backendChosenByEnvironment() {
    return qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ||
           qEnvironmentVariableIsSet("QSG_RHI_BACKEND");
}

// What Qt and Qt WebEngine say when they find the OpenGL that was left out on purpose; any other
// message goes on to the handler that was there before.
QtMessageHandler g_previousHandler = nullptr;

void quietAboutMissingOpenGl(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
    static const char* const kExpected[] = {
        "QXcbIntegration: Cannot create platform OpenGL context",
        "No suitable graphics backend found",
        "Failed to load client buffer integration",
    };
    if (type == QtWarningMsg) {
        for (const char* expected : kExpected) {
            if (message.startsWith(QLatin1String(expected)))
                return;
        }
    }
    if (g_previousHandler) {
        g_previousHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

// Compared by hand, without case as a wildcard filter compares: a filter would compile a
// regular expression, and map its library, before the window shows.
bool holdsFileStartingWith(const QString& folder, std::initializer_list<QLatin1String> starts) {
    QDirIterator entries(folder, QDir::System | QDir::Files);
    while (entries.hasNext()) {
        const QString name = entries.nextFileInfo().fileName();
        for (const QLatin1String start : starts) {
            if (name.startsWith(start, Qt::CaseInsensitive)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool gpuDevicePresent(const QString& deviceFolder) {
    const QDir devices(deviceFolder);
    return holdsFileStartingWith(deviceFolder, {QLatin1String("nvidia")}) ||
           holdsFileStartingWith(devices.filePath(QStringLiteral("dri")),
                                 {QLatin1String("card"), QLatin1String("renderD")});
}

bool softwareDrawingCertain(const QString& environmentFlags, const QStringList& arguments,
                            bool gpuPresent) {
    if (backendChosenByEnvironment() || qEnvironmentVariableIsSet(kGlIntegrationVariable) ||
        qEnvironmentVariableIsSet(kWaylandBufferVariable)) {
        return false;
    }
    return chromiumGpuDisabled(environmentFlags, arguments) || !gpuPresent;
}

bool leaveOutOpenGlIfUnused(const QStringList& arguments) {
    if (!softwareDrawingCertain(qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS"), arguments,
                                gpuDevicePresent())) {
        return false;
    }
    // Each read by its own platform plugin as it connects; elsewhere ignored.
    qputenv(kGlIntegrationVariable, kNoIntegration);
    qputenv(kWaylandBufferVariable, kNoIntegration);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Qt WebEngine still wants the shared context it cannot have, and says so once at start;
    // its summary of the graphics setup is wanted only when asked for.
    static const bool quieted = [] {
        g_previousHandler = qInstallMessageHandler(quietAboutMissingOpenGl);
        return true;
    }();
    Q_UNUSED(quieted);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    return true;
}

void finishSceneGraphChoice(bool openGlLeftOut, const QStringList& arguments) {
    if (openGlLeftOut) {
        qunsetenv(kGlIntegrationVariable);
        qunsetenv(kWaylandBufferVariable);
        return;
    }
    chooseSceneGraphBackend(arguments);
}

bool isSoftwareGlRenderer(const QString& renderer) {
    static const char* const kSoftwareRenderers[] = {
        "llvmpipe",
        "softpipe",
        "swrast",
        "software rasterizer",
        "swiftshader",
        "gdi generic",
        "microsoft basic render driver",
    };
    const QString name = renderer.toLower();
    for (const char* software : kSoftwareRenderers) {
        if (name.contains(QLatin1String(software)))
            return true;
    }
    return false;
}

bool chromiumGpuDisabled(const QString& environmentFlags, const QStringList& arguments) {
    QStringList switches = QProcess::splitCommand(environmentFlags);
    switches += arguments;
    for (const auto& item : switches) {
        if (item == QLatin1String("--disable-gpu") ||
            item.startsWith(QLatin1String("--disable-gpu="))) {
            return true;
        }
    }
    return false;
}

void chooseSceneGraphBackend(const QStringList& arguments) {
    if (backendChosenByEnvironment()) {
        return;
    }
    if (chromiumGpuDisabled(qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS"), arguments)) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return;
    }
    const QString renderer = currentGlRenderer();
    if (renderer.isEmpty() || isSoftwareGlRenderer(renderer)) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
}

} // namespace mivo::engine

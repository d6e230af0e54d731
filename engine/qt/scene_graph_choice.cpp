#include "scene_graph_choice.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace mivo::engine {
namespace {

// Asks the context the application already shares with the web engine, rather than paying for
// a second one.
QString currentGlRenderer() {
    QOpenGLContext* context = QOpenGLContext::globalShareContext();
    if (!context || !context->isValid()) return {};
    QOffscreenSurface surface;
    surface.setFormat(context->format());
    surface.create();
    if (!surface.isValid() || !context->makeCurrent(&surface)) return {};
    const auto* name =
        reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER));
    QString renderer = name ? QString::fromLatin1(name) : QString();
    context->doneCurrent();
    return renderer;
}

} // namespace

bool isSoftwareGlRenderer(const QString& renderer) {
    static const char* const kSoftwareRenderers[] = {
        "llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader",
        "gdi generic", "microsoft basic render driver",
    };
    const QString name = renderer.toLower();
    for (const char* software : kSoftwareRenderers) {
        if (name.contains(QLatin1String(software))) return true;
    }
    return false;
}

bool chromiumGpuDisabled(const QString& environmentFlags, const QStringList& arguments) {
    QStringList switches = QProcess::splitCommand(environmentFlags);
    switches += arguments;
    for (const auto& item : switches) {
        if (item == QLatin1String("--disable-gpu") || item.startsWith(QLatin1String("--disable-gpu="))) {
            return true;
        }
    }
    return false;
}

void chooseSceneGraphBackend(const QStringList& arguments) {
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ||
        qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) {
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

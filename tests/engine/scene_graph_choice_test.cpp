#include "scene_graph_choice.h"
#include "scoped_environment.h"

#include <gtest/gtest.h>

#include <QQuickWindow>

namespace mivo::engine {
namespace {

struct RendererCase {
    const char* renderer;
    bool software;
};

TEST(SceneGraphChoice, TellsCpuRasterizersFromGpus) {
    const RendererCase cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"GDI Generic", true},
        {"Microsoft Basic Render Driver", true},
        // A hardware driver built with LLVM is still a GPU.
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl", false},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(isSoftwareGlRenderer(QString::fromLatin1(item.renderer)), item.software)
            << item.renderer;
    }
}

struct FlagsCase {
    const char* environment;
    QStringList arguments;
    bool disabled;
};

TEST(SceneGraphChoice, FindsTheGpuSwitchInEitherPlace) {
    const FlagsCase cases[] = {
        {"", {}, false},
        {"--disable-gpu", {}, true},
        {"--enable-logging  --disable-gpu --v=1", {}, true},
        {"--disable-gpu=1", {}, true},
        {"", {QStringLiteral("--disable-gpu")}, true},
        // Other switches that merely start alike.
        {"--disable-gpu-compositing --disable-gpu-rasterization", {}, false},
        // Quoted, it is the value of another switch, not a switch.
        {"\"--user-agent=x --disable-gpu\"", {}, false},
        {"", {QStringLiteral("--user-agent=--disable-gpu")}, false},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(chromiumGpuDisabled(QString::fromLatin1(item.environment), item.arguments),
                  item.disabled)
            << item.environment << " / " << item.arguments.join(QLatin1Char(' ')).toStdString();
    }
}

struct ChoiceCase {
    const char* what;
    const char* quickBackend;
    const char* rhiBackend;
    const char* chromiumFlags;
    QStringList arguments;
    bool software;
};

// The GPU switch decides without looking at OpenGL, so these cases need no display.
TEST(SceneGraphChoice, GpuSwitchPicksSoftwareUnlessTheEnvironmentChose) {
    const ChoiceCase cases[] = {
        {"switch in the environment", nullptr, nullptr, "--disable-gpu", {},
         true},
        {"switch as an argument", nullptr, nullptr, nullptr, {QStringLiteral("--disable-gpu")},
         true},
        {"Qt Quick backend chosen", "rhi", nullptr, "--disable-gpu", {},
         false},
        {"RHI backend chosen", nullptr, "opengl", nullptr, {QStringLiteral("--disable-gpu")},
         false},
    };
    for (const auto& item : cases) {
        ::testing::ScopedEnvironment environment{{"QT_QUICK_BACKEND", item.quickBackend},
                                      {"QSG_RHI_BACKEND", item.rhiBackend},
                                      {"QTWEBENGINE_CHROMIUM_FLAGS", item.chromiumFlags}};
        QQuickWindow::setSceneGraphBackend(QString());
        chooseSceneGraphBackend(item.arguments);
        EXPECT_EQ(QQuickWindow::sceneGraphBackend() == QLatin1String("software"), item.software)
            << item.what;
    }
    QQuickWindow::setSceneGraphBackend(QString());
}

} // namespace
} // namespace mivo::engine

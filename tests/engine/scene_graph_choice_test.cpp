/*
 * Checks how the program decides whether Qt Quick draws in software, from renderer names, Chromium
 * switches, device nodes and environment variables. Tables of rows put these questions to the
 * functions one at a time, and the last test takes the two steps of a start in order, first
 * leaving out OpenGL and then finishing the choice. The scene graph backend belongs to the whole
 * process, so the tests that change it clear it before and after. Environment variables are set
 * through ScopedEnvironment objects that live for one row or one test.
 */
#include "scene_graph_choice.h"
#include "scoped_environment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickWindow>
#include <QTemporaryDir>

namespace mivo::engine {
namespace {

struct RendererCase {
    const char* renderer;
    bool software;
};

// The llvmpipe and radeonsi rows both contain "LLVM 15.0.6" and expect opposite answers, so that
// text alone cannot decide. A virtual GPU such as virgl counts as a GPU too.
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
    // One string with all switches, which has to be split at spaces outside quotes; the arguments
    // come as a list that is split already.
    const char* environment;
    QStringList arguments;
    bool disabled;
};

// The switch has to match as a whole word, with or without a value: "--disable-gpu=1" counts,
// "--disable-gpu-compositing" does not. A list entry is never split, so the same text inside a
// user agent is no switch.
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
    // False means only that this code did not pick the software backend; it does not say which one
    // Qt ends up with.
    bool software;
};

// The GPU switch decides without looking at OpenGL, so these cases need no display.
TEST(SceneGraphChoice, GpuSwitchPicksSoftwareUnlessTheEnvironmentChose) {
    const ChoiceCase cases[] = {
        {"switch in the environment", nullptr, nullptr, "--disable-gpu", {}, true},
        {"switch as an argument",
         nullptr,
         nullptr,
         nullptr,
         {QStringLiteral("--disable-gpu")},
         true},
        {"Qt Quick backend chosen", "rhi", nullptr, "--disable-gpu", {}, false},
        {"RHI backend chosen",
         nullptr,
         "opengl",
         nullptr,
         {QStringLiteral("--disable-gpu")},
         false},
    };
    for (const auto& item : cases) {
        ::testing::ScopedEnvironment environment{
            {"QT_QUICK_BACKEND", item.quickBackend},
            {"QSG_RHI_BACKEND", item.rhiBackend},
            {"QTWEBENGINE_CHROMIUM_FLAGS", item.chromiumFlags}};
        // Clears the choice of the row before. The second row picks software, and without this the
        // third, which expects no choice, would still find it.
        QQuickWindow::setSceneGraphBackend(QString());
        chooseSceneGraphBackend(item.arguments);
        EXPECT_EQ(QQuickWindow::sceneGraphBackend() == QLatin1String("software"), item.software)
            << item.what;
    }
    // The last row must not leave its backend to other tests in the same process.
    QQuickWindow::setSceneGraphBackend(QString());
}

struct DeviceCase {
    const char* what;
    QStringList files;
    bool present;
};

TEST(SceneGraphChoice, FindsAGpuByItsDeviceNodes) {
    const DeviceCase cases[] = {
        {"no device folder for graphics", {QStringLiteral("tty0"), QStringLiteral("fb0")}, false},
        {"an empty DRM folder", {QStringLiteral("dri/")}, false},
        {"a DRM card", {QStringLiteral("dri/card0")}, true},
        {"a DRM render node only", {QStringLiteral("dri/renderD128")}, true},
        {"NVIDIA's own driver", {QStringLiteral("nvidiactl"), QStringLiteral("nvidia0")}, true},
    };
    for (const auto& item : cases) {
        // A new folder for each row, so that a node from one row cannot make the next one find a
        // GPU.
        QTemporaryDir devices;
        ASSERT_TRUE(devices.isValid());
        for (const QString& name : item.files) {
            if (name.endsWith(QLatin1Char('/'))) {
                ASSERT_TRUE(QDir(devices.path()).mkpath(name));
                continue;
            }
            // Opening a file does not create the folders above it, so "dri/card0" needs "dri"
            // first. For a plain name such as "tty0" the path is ".", which is there already.
            QDir(devices.path()).mkpath(QFileInfo(name).path());
            QFile node(devices.filePath(name));
            // Opening for writing creates an empty ordinary file. That is enough because the rows
            // are told apart by names; a check for real device files would fail them.
            ASSERT_TRUE(node.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(gpuDevicePresent(devices.path()), item.present) << item.what;
    }
}

struct CertaintyCase {
    const char* what;
    const char* glIntegration;
    const char* quickBackend;
    const char* chromiumFlags;
    bool gpuPresent;
    // True only if software drawing is settled before OpenGL is loaded; false leaves the question
    // open and does not promise a GPU.
    bool certain;
    // The default lets the rows that do not care about Wayland leave this last field out.
    const char* waylandBuffers = nullptr;
};

// A choice made in the environment takes the certainty away even where there is no GPU: the row
// with "xcb_egl" has none and still expects false.
TEST(SceneGraphChoice, SoftwareIsCertainBeforeStartWithoutAGpuOrWithItSwitchedOff) {
    const CertaintyCase cases[] = {
        {"no GPU", nullptr, nullptr, nullptr, false, true},
        {"GPU switched off", nullptr, nullptr, "--disable-gpu", true, true},
        // The renderer behind a GPU's device is known only once OpenGL is loaded.
        {"a GPU, nothing switched off", nullptr, nullptr, nullptr, true, false},
        {"OpenGL integration chosen", "xcb_egl", nullptr, nullptr, false, false},
        {"scene graph chosen", nullptr, "rhi", "--disable-gpu", false, false},
        {"Wayland buffer integration chosen", nullptr, nullptr, "--disable-gpu", false, false,
         "wayland-egl"},
    };
    for (const auto& item : cases) {
        ::testing::ScopedEnvironment environment{
            {"QT_XCB_GL_INTEGRATION", item.glIntegration},
            {"QT_QUICK_BACKEND", item.quickBackend},
            {"QSG_RHI_BACKEND", nullptr},
            {"QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", item.waylandBuffers}};
        // The flags are handed over as a string here, not read from the environment, and the
        // argument list stays empty.
        EXPECT_EQ(
            softwareDrawingCertain(QString::fromLatin1(item.chromiumFlags), {}, item.gpuPresent),
            item.certain)
            << item.what;
    }
}

// The choice must not reach what the program starts later: a link opened with a Qt program
// would draw without OpenGL too.
TEST(SceneGraphChoice, LeavingOutOpenGlEndsWithTheApplicationsStart) {
    ::testing::ScopedEnvironment environment{{"QT_XCB_GL_INTEGRATION", nullptr},
                                             {"QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", nullptr},
                                             {"QT_QUICK_BACKEND", nullptr},
                                             {"QSG_RHI_BACKEND", nullptr},
                                             {"QTWEBENGINE_CHROMIUM_FLAGS", nullptr}};
    // Starts from no backend, so that the software found below must come from the call under test.
    QQuickWindow::setSceneGraphBackend(QString());
    const QStringList arguments{QStringLiteral("--disable-gpu")};
    // The rest of the test makes sense only if OpenGL was left out, so a false ends it here.
    ASSERT_TRUE(leaveOutOpenGlIfUnused(arguments));
    EXPECT_EQ(qgetenv("QT_XCB_GL_INTEGRATION"), "none");
    EXPECT_EQ(qgetenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"), "none");
    EXPECT_EQ(QQuickWindow::sceneGraphBackend(), QLatin1String("software"));
    // Gets the true that the first step returned and the same arguments. Child processes inherit
    // the environment, so both variables have to be gone after this call.
    finishSceneGraphChoice(true, arguments);
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"));
    // The backend is kept inside the process, so it stays software although the variables are
    // removed.
    EXPECT_EQ(QQuickWindow::sceneGraphBackend(), QLatin1String("software"));
    QQuickWindow::setSceneGraphBackend(QString());
}

} // namespace
} // namespace mivo::engine

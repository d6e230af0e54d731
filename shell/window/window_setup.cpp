#include "window_setup.h"

#include "facilities.h"
#include "window_centring.h"

namespace mivo {

QCoro::Task<> centreWindow(WindowManager& windowManager) {
    const QSizeF windowSize = co_await windowManager.size();
    std::optional<Display> primary = co_await windowManager.primaryDisplay();
    if (!primary) {
        throw FacilityError("the screen information has no primary display");
    }
    std::vector<Display> displays = co_await windowManager.allDisplays();
    if (displays.empty()) {
        throw FacilityError("the screen information lists no display");
    }
    const std::optional<QPointF> pointer = co_await windowManager.cursorScreenPoint();
    if (!pointer) {
        throw FacilityError("the pointer position is unknown");
    }
    const ScreenLayout layout{std::move(*primary), std::move(displays), *pointer};
    co_await windowManager.setPosition(centredWindowPosition(windowSize, layout));
}

QCoro::Task<> runWindowSetup(WindowManager& windowManager) {
    // Each answer is held in a local: GCC 12 miscompiles a co_await inside an if condition.
    co_await windowManager.waitUntilReadyToShow();
    const bool fullScreen = co_await windowManager.isFullScreen();
    if (fullScreen) {
        co_await windowManager.setFullScreen(false);
    }
    const bool maximized = co_await windowManager.isMaximized();
    if (maximized) {
        co_await windowManager.unmaximize();
    }
    const bool minimized = co_await windowManager.isMinimized();
    if (minimized) {
        co_await windowManager.restore();
    }
    co_await windowManager.setSize(kStartWindowSize);
    co_await centreWindow(windowManager);
    co_await windowManager.setMinimumSize(kMinimumWindowSize);
    co_await windowManager.setTitle(QString::fromUtf8(kWindowTitle));
    // The user may have minimised it while the steps above ran.
    const bool minimizedMeanwhile = co_await windowManager.isMinimized();
    if (minimizedMeanwhile) {
        co_await windowManager.restore();
    }
    co_await windowManager.show();
    co_await windowManager.focus();
}

} // namespace mivo

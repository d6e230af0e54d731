/*
 * Runs the steps of the window setup one after another as coroutines over the window manager. For
 * each step runWindowSetup asks isWanted whether the window's state calls for it, then has perform
 * carry it out. The centring step goes through placeWindow, which tries the stored place first and
 * falls back to centreWindow. Whether the stored place was used comes back in `restored`, which
 * decides on maximising at the end.
 */
#include "window_setup.h"

#include "facilities.h"
#include "window_placement.h"

namespace mivo {

namespace {

// The three answers come one after another, so they are not one exact moment. Anything missing
// throws, and no position is made up from half the information.
QCoro::Task<ScreenLayout> screenLayout(WindowManager& windowManager) {
    std::optional<Display> primary = co_await windowManager.primaryDisplay();
    if (!primary) {
        throw FacilityError("the screen information has no primary display");
    }
    std::vector<Display> displays = co_await windowManager.allDisplays();
    if (displays.empty()) {
        throw FacilityError("the screen information lists no display");
    }
    const std::optional<LogicalPoint> pointer = co_await windowManager.cursorScreenPoint();
    if (!pointer) {
        throw FacilityError("the pointer position is unknown");
    }
    co_return ScreenLayout{std::move(*primary), std::move(displays), *pointer};
}

} // namespace

QCoro::Task<> centreWindow(WindowManager& windowManager) {
    const LogicalSize windowSize = co_await windowManager.size();
    const ScreenLayout layout = co_await screenLayout(windowManager);
    const LogicalRect fitted = fittedWindowRect(windowSize, layout);
    // The size is set only when the window had to shrink. It goes before the position, which was
    // computed for the fitted size.
    if (fitted.size != windowSize) {
        co_await windowManager.setSize(fitted.size);
    }
    co_await windowManager.setPosition(fitted.topLeft);
}

QCoro::Task<bool> placeWindow(WindowManager& windowManager,
                              const std::optional<WindowState>& stored) {
    if (stored) {
        // Going back needs neither the pointer nor the primary display, so it works even where
        // centring would throw for lack of them.
        const std::vector<Display> displays = co_await windowManager.allDisplays();
        if (const std::optional<LogicalRect> restored = restoredWindowRect(*stored, displays)) {
            co_await windowManager.setSize(restored->size);
            co_await windowManager.setPosition(restored->topLeft);
            co_return true;
        }
    }
    co_await centreWindow(windowManager);
    // False also when a state was stored but its display is gone, so that the caller does not
    // maximise a window that was only centred.
    co_return false;
}

QCoro::Task<> setFittedMinimumSize(WindowManager& windowManager) {
    // The screen is asked again here, so if the pointer has moved since the centring, the limit
    // may come from another display.
    const ScreenLayout layout = co_await screenLayout(windowManager);
    co_await windowManager.setMinimumSize(fittedMinimumSize(setup::kMinimumSize, layout));
}

namespace {

QCoro::Task<bool> isWanted(WindowManager& windowManager, setup::Check check) {
    switch (check) {
    case setup::Check::Always:
        co_return true;
    case setup::Check::IfFullScreen:
        co_return co_await windowManager.isFullScreen();
    case setup::Check::IfMaximized:
        co_return co_await windowManager.isMaximized();
    case setup::Check::IfMinimized:
        co_return co_await windowManager.isMinimized();
    }
    // Reached only by a value outside the enumeration; such a step is skipped.
    co_return false;
}

// `restored` tells whether the placement put the window back at its stored place.
QCoro::Task<> perform(WindowManager& windowManager, setup::Action action,
                      const std::optional<WindowState>& stored, bool& restored) {
    switch (action) {
    case setup::Action::WaitUntilReadyToShow:
        co_await windowManager.waitUntilReadyToShow();
        co_return;
    case setup::Action::LeaveFullScreen:
        co_await windowManager.setFullScreen(false);
        co_return;
    case setup::Action::Unmaximize:
        co_await windowManager.unmaximize();
        co_return;
    case setup::Action::Restore:
        co_await windowManager.restore();
        co_return;
    case setup::Action::SetStartSize:
        co_await windowManager.setSize(setup::kStartSize);
        co_return;
    case setup::Action::Centre:
        // The only step that writes `restored`. The reference stays valid because runWindowSetup
        // awaits this task while holding the variable.
        restored = co_await placeWindow(windowManager, stored);
        co_return;
    case setup::Action::SetMinimumSize:
        co_await setFittedMinimumSize(windowManager);
        co_return;
    case setup::Action::SetTitle:
        co_await windowManager.setTitle(QString::fromUtf8(setup::kTitle));
        co_return;
    case setup::Action::Show:
        co_await windowManager.show();
        co_return;
    case setup::Action::Focus:
        co_await windowManager.focus();
        co_return;
    }
}

} // namespace

// `stored` is taken by value so that the coroutine keeps its own copy while suspended, after the
// caller's may be gone. The window manager is only referred to and must outlive the task.
QCoro::Task<> runWindowSetup(WindowManager& windowManager, std::optional<WindowState> stored,
                             bool show) {
    bool restored = false;
    for (const setup::Step& step : setup::kSteps) {
        // Only these two steps are left out for a hidden start; size, place and title are still
        // set.
        if (!show && (step.action == setup::Action::Show || step.action == setup::Action::Focus)) {
            continue;
        }
        // Held in a local: GCC 12 miscompiles a co_await inside an if condition.
        const bool wanted = co_await isWanted(windowManager, step.check);
        if (wanted) {
            co_await perform(windowManager, step.action, stored, restored);
        }
    }
    // Last, from the normal rectangle just set, which the window goes back to when the user
    // unmaximises it.
    if (restored && stored->maximized) {
        // `restored` is true only when placeWindow had a stored state to use, so `stored` holds a
        // value here.
        co_await windowManager.maximize();
    }
}

} // namespace mivo

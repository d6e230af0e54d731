/*
 * Runs the shared table of setup steps on a window and stops at the first one that fails. Each
 * step's check is asked of the window manager, and a wanted action is then carried out through it,
 * with the screen information supplying the displays and pointer for placement. Placing the window
 * also records whether a stored place was used, which decides if it is maximised at the end. A
 * separate function writes the window's state to a folder for a later run.
 */
#include "window_setup_runner.h"

#include "window_placement.h"
#include "window_setup_steps.h"
#include "window_state_file.h"

namespace mivo::test {
namespace {

using win32::DisplayInfo;
using win32::ScreenInformation;
using win32::WindowManagerHalf;

// An empty result means the question got no answer, and RunWindowSetup fails on it; false merely
// skips the step.
std::optional<bool> IsWanted(WindowManagerHalf& windowManager, setup::Check check) {
    switch (check) {
    case setup::Check::Always:
        return true;
    case setup::Check::IfFullScreen:
        return windowManager.IsFullScreen();
    case setup::Check::IfMaximized:
        return windowManager.IsMaximized();
    case setup::Check::IfMinimized:
        return windowManager.IsMinimized();
    }
    return std::nullopt;
}

std::optional<ScreenLayout> Layout(const ScreenInformation& screens) {
    const std::optional<DisplayInfo> primary = screens.PrimaryDisplay();
    const std::vector<DisplayInfo> displays = screens.AllDisplays();
    const std::optional<LogicalPoint> pointer = screens.CursorScreenPoint();
    // Placement needs the primary display, the list and the pointer together, so one missing
    // answer gives no layout and its callers report failure.
    if (!primary || displays.empty() || !pointer) {
        return std::nullopt;
    }
    ScreenLayout layout{displayOf(*primary), {}, *pointer};
    for (const DisplayInfo& display : displays) {
        layout.displays.push_back(displayOf(display));
    }
    return layout;
}

bool Centre(WindowManagerHalf& windowManager, const ScreenInformation& screens) {
    // Centres whatever size the window has now, so a step that sets the size has to run before
    // this one.
    const std::optional<LogicalSize> size = windowManager.Size();
    const std::optional<ScreenLayout> layout = Layout(screens);
    if (!size || !layout) {
        return false;
    }
    const LogicalRect fitted = fittedWindowRect(*size, *layout);
    // The size is touched only if it does not fit, and before the move: 1280 by 820 on a work area
    // of 1024 by 640 has to shrink first.
    if (fitted.size != *size && !windowManager.SetSize(fitted.size)) {
        return false;
    }
    return windowManager.SetPosition(fitted.topLeft);
}

// The module's placeWindow: the stored place where its display is still there, else centred.
bool Place(WindowManagerHalf& windowManager, const ScreenInformation& screens,
           const std::optional<WindowState>& stored, bool& restored) {
    if (stored) {
        std::vector<Display> displays;
        for (const DisplayInfo& display : screens.AllDisplays()) {
            displays.push_back(displayOf(display));
        }
        if (const std::optional<LogicalRect> rect = restoredWindowRect(*stored, displays)) {
            // Set before the calls are known to succeed; if one fails, RunWindowSetup returns at
            // once and never reads it.
            restored = true;
            return windowManager.SetSize(rect->size) && windowManager.SetPosition(rect->topLeft);
        }
    }
    restored = false;
    return Centre(windowManager, screens);
}

bool SetFittedMinimumSize(WindowManagerHalf& windowManager, const ScreenInformation& screens) {
    const std::optional<ScreenLayout> layout = Layout(screens);
    // Fitted to the screens because the plain minimum can exceed a work area: 700 high does not
    // fit in 640.
    return layout && windowManager.SetMinimumSize(fittedMinimumSize(setup::kMinimumSize, *layout));
}

bool Perform(WindowManagerHalf& windowManager, const ScreenInformation& screens,
             setup::Action action, const std::optional<WindowState>& stored, bool& restored) {
    switch (action) {
    case setup::Action::WaitUntilReadyToShow:
        return true; // the host's window exists before the engine starts
    case setup::Action::LeaveFullScreen:
        return windowManager.SetFullScreen(false);
    case setup::Action::Unmaximize:
        return windowManager.Unmaximize();
    case setup::Action::Restore:
        return windowManager.Restore();
    case setup::Action::SetStartSize:
        return windowManager.SetSize(setup::kStartSize);
    case setup::Action::Centre:
        // The only action that uses the stored state, and the only one that changes `restored`.
        return Place(windowManager, screens, stored, restored);
    case setup::Action::SetMinimumSize:
        return SetFittedMinimumSize(windowManager, screens);
    case setup::Action::SetTitle:
        return windowManager.SetTitle(setup::kTitle);
    case setup::Action::Show:
        return windowManager.Show();
    case setup::Action::Focus:
        return windowManager.Focus();
    }
    return false;
}

} // namespace

bool RunWindowSetup(WindowManagerHalf& windowManager, const ScreenInformation& screens,
                    const std::optional<WindowState>& stored) {
    // Turns true only in Place, after `stored` was found to hold a value, which is what allows the
    // last line to read stored->maximized.
    bool restored = false;
    for (const setup::Step& step : setup::kSteps) {
        // Asked just before its own step, not for all steps up front, because earlier steps change
        // the answer: a window that leaves full screen can be maximised again.
        const std::optional<bool> wanted = IsWanted(windowManager, step.check);
        if (!wanted ||
            (*wanted && !Perform(windowManager, screens, step.action, stored, restored))) {
            return false;
        }
    }
    // Last, from the normal rectangle just set, which unmaximising goes back to.
    return !(restored && stored->maximized) || windowManager.Maximize();
}

bool KeepWindowState(const WindowManagerHalf& windowManager, const std::filesystem::path& folder) {
    const std::optional<WindowState> state = windowManager.CurrentState();
    // With no state to keep, nothing is written and a file from an earlier run stays as it was.
    return state && writeWindowState(folder, *state);
}

} // namespace mivo::test

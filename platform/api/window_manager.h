#pragma once

#include "screen_geometry.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace mivo {

// The top-level window that the host created, and the displays it can go to. Every operation
// is a call into the host; any of them may throw (FacilityError) when the host cannot answer.
// Sizes and positions are logical pixels.
class WindowManager {
public:
    virtual ~WindowManager() = default;

    virtual QCoro::Task<> ensureInitialized() = 0;
    virtual QCoro::Task<> waitUntilReadyToShow() = 0;

    virtual QCoro::Task<bool> isFullScreen() = 0;
    virtual QCoro::Task<> setFullScreen(bool fullScreen) = 0;
    virtual QCoro::Task<bool> isMaximized() = 0;
    virtual QCoro::Task<> unmaximize() = 0;
    virtual QCoro::Task<> maximize() = 0;
    virtual QCoro::Task<bool> isMinimized() = 0;
    virtual QCoro::Task<> restore() = 0;

    virtual QCoro::Task<LogicalSize> size() = 0;
    // Keeps the position, without animation.
    virtual QCoro::Task<> setSize(LogicalSize size) = 0;
    // Moves the top-left corner, keeping the size, without animation.
    virtual QCoro::Task<> setPosition(LogicalPoint topLeft) = 0;
    virtual QCoro::Task<> setMinimumSize(LogicalSize size) = 0;
    virtual QCoro::Task<> setTitle(QString title) = 0;
    // Shows the window as the active one, not in the background.
    virtual QCoro::Task<> show() = 0;
    virtual QCoro::Task<> focus() = 0;
    // The one way the window is brought forward (a later start's hand-over, a click on a
    // notification): a minimised window restored, shown and made the active one.
    virtual QCoro::Task<> bringForward() = 0;

    // Screen information; nothing when the platform cannot tell.
    virtual QCoro::Task<std::optional<Display>> primaryDisplay() = 0;
    virtual QCoro::Task<std::vector<Display>> allDisplays() = 0;
    virtual QCoro::Task<std::optional<LogicalPoint>> cursorScreenPoint() = 0;
};

} // namespace mivo

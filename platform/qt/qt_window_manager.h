#pragma once

#include "window_manager.h"

#include <QPointer>
#include <QWidget>

namespace mivo {

// The window manager over a Qt top-level widget; displays from QScreen, the pointer from
// QCursor. Qt already works in logical pixels. Sizes, like positions, are the outer window's,
// frame included, as far as the platform has told Qt the frame's extent.
class QtWindowManager final : public WindowManager {
public:
    explicit QtWindowManager(QWidget* window);

    QCoro::Task<> ensureInitialized() override;
    QCoro::Task<> waitUntilReadyToShow() override;

    QCoro::Task<bool> isFullScreen() override;
    QCoro::Task<> setFullScreen(bool fullScreen) override;
    QCoro::Task<bool> isMaximized() override;
    QCoro::Task<> unmaximize() override;
    QCoro::Task<> maximize() override;
    QCoro::Task<bool> isMinimized() override;
    QCoro::Task<> restore() override;

    QCoro::Task<LogicalSize> size() override;
    QCoro::Task<> setSize(LogicalSize size) override;
    QCoro::Task<> setPosition(LogicalPoint topLeft) override;
    QCoro::Task<> setMinimumSize(LogicalSize size) override;
    QCoro::Task<> setTitle(QString title) override;
    // Returns once the window is on screen (at most ten seconds later), framed by then.
    QCoro::Task<> show() override;
    QCoro::Task<> focus() override;
    // Done by the time the call returns.
    QCoro::Task<> bringForward() override;

    QCoro::Task<std::optional<Display>> primaryDisplay() override;
    QCoro::Task<std::vector<Display>> allDisplays() override;
    QCoro::Task<std::optional<LogicalPoint>> cursorScreenPoint() override;

    // Where the window is now, for a later start to put it back: at once, as the window's
    // close cannot wait. Nothing when it is on no screen.
    std::optional<WindowState> currentWindowState() const;
    // Keeps the frame of the window as it is now, when it is neither maximised, full screen
    // nor minimised: a maximised window's frame is another (most window managers drop its side
    // borders), and the state must give the rectangle it goes back to, frame included.
    void noteNormalFrame();

private:
    void showActive();
    // Throws FacilityError once the window is gone.
    QWidget& window() const;
    void clearState(Qt::WindowState state);
    // The frame around the widget as the platform knows it now, and what it adds to its size.
    QMargins frame() const;
    QSize frameExtent() const;

    QPointer<QWidget> m_window;
    std::optional<QMargins> m_normalFrame;
};

} // namespace mivo

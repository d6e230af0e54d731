#include "qt_window_manager.h"

#include "facilities.h"

#include <QCoroTimer>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <chrono>

namespace mivo {
namespace {

using namespace std::chrono_literals;

// How long show() waits for the window manager to map the window: a window manager that does
// not answer must not hold up the rest of the start.
constexpr auto kMappingPatience = 10s;
constexpr auto kMappingPoll = 10ms;

LogicalSize logicalSize(QSize size) {
    return {static_cast<double>(size.width()), static_cast<double>(size.height())};
}

LogicalPoint logicalPoint(QPoint point) {
    return {static_cast<double>(point.x()), static_cast<double>(point.y())};
}

QSize qtSize(LogicalSize size) {
    return QSizeF(size.width, size.height).toSize();
}

Display describe(const QScreen& screen) {
    const QRect visible = screen.availableGeometry();
    return Display{
        .size = logicalSize(screen.geometry().size()),
        .visiblePosition = logicalPoint(visible.topLeft()),
        .visibleSize = logicalSize(visible.size()),
        .name = screen.name().toStdString(),
    };
}

} // namespace

QtWindowManager::QtWindowManager(QWidget* window) : m_window(window) {
}

QWidget& QtWindowManager::window() const {
    if (!m_window) {
        throw FacilityError("the window is gone");
    }
    return *m_window;
}

void QtWindowManager::clearState(Qt::WindowState state) {
    QWidget& target = window();
    target.setWindowState(target.windowState() & ~state);
}

QCoro::Task<> QtWindowManager::ensureInitialized() {
    window();
    co_return;
}

QCoro::Task<> QtWindowManager::waitUntilReadyToShow() {
    // A native window to work on exists from here, shown or not.
    window().winId();
    co_return;
}

QCoro::Task<bool> QtWindowManager::isFullScreen() {
    co_return window().isFullScreen();
}

QCoro::Task<> QtWindowManager::setFullScreen(bool fullScreen) {
    if (fullScreen) {
        window().setWindowState(window().windowState() | Qt::WindowFullScreen);
    } else {
        clearState(Qt::WindowFullScreen);
    }
    co_return;
}

QCoro::Task<bool> QtWindowManager::isMaximized() {
    co_return window().isMaximized();
}

QCoro::Task<> QtWindowManager::unmaximize() {
    clearState(Qt::WindowMaximized);
    co_return;
}

QCoro::Task<> QtWindowManager::maximize() {
    window().setWindowState(window().windowState() | Qt::WindowMaximized);
    co_return;
}

QCoro::Task<bool> QtWindowManager::isMinimized() {
    co_return window().isMinimized();
}

QCoro::Task<> QtWindowManager::restore() {
    clearState(Qt::WindowMinimized);
    co_return;
}

QMargins QtWindowManager::frame() const {
    // From the platform window, asked afresh: the widget's own copy of the frame may still be
    // none for a moment after the window manager has framed the window.
    const QWindow* handle = window().windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

QSize QtWindowManager::frameExtent() const {
    const QMargins margins = frame();
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

QCoro::Task<LogicalSize> QtWindowManager::size() {
    co_return logicalSize(window().size() + frameExtent());
}

QCoro::Task<> QtWindowManager::setSize(LogicalSize size) {
    window().resize(qtSize(size) - frameExtent());
    co_return;
}

QCoro::Task<> QtWindowManager::setPosition(LogicalPoint topLeft) {
    // The corner inside the frame, placed exactly, rather than the frame's corner for Qt to
    // convert with its copy of the frame.
    const QMargins margins = frame();
    window().move(QPointF(topLeft.x, topLeft.y).toPoint() + QPoint(margins.left(), margins.top()) -
                  (window().geometry().topLeft() - window().pos()));
    co_return;
}

QCoro::Task<> QtWindowManager::setMinimumSize(LogicalSize size) {
    window().setMinimumSize(qtSize(size) - frameExtent());
    co_return;
}

QCoro::Task<> QtWindowManager::setTitle(QString title) {
    window().setWindowTitle(title);
    co_return;
}

void QtWindowManager::showActive() {
    QWidget& target = window();
    target.show();
    target.raise();
    target.activateWindow();
}

QCoro::Task<> QtWindowManager::bringForward() {
    clearState(Qt::WindowMinimized);
    showActive();
    co_return;
}

QCoro::Task<> QtWindowManager::show() {
    QWidget& target = window();
    showActive();
    // The window manager frames the window as it maps it, and only then does Qt learn the
    // frame's extent, which the setup's later steps need to keep the title bar on screen.
    for (auto waited = 0ms; waited < kMappingPatience; waited += kMappingPoll) {
        const QWindow* handle = target.windowHandle();
        if (!m_window || (handle && handle->isExposed())) {
            break;
        }
        co_await QCoro::sleepFor(kMappingPoll);
    }
}

QCoro::Task<> QtWindowManager::focus() {
    QWidget& target = window();
    target.activateWindow();
    // The keyboard goes to the window; a widget inside that already asked for it (the page)
    // keeps it.
    QWidget* inside = target.focusWidget();
    (inside ? inside : &target)->setFocus(Qt::ActiveWindowFocusReason);
    co_return;
}

QCoro::Task<std::optional<Display>> QtWindowManager::primaryDisplay() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        co_return std::nullopt;
    }
    co_return describe(*screen);
}

QCoro::Task<std::vector<Display>> QtWindowManager::allDisplays() {
    std::vector<Display> displays;
    for (const QScreen* screen : QGuiApplication::screens()) {
        displays.push_back(describe(*screen));
    }
    co_return displays;
}

QCoro::Task<std::optional<LogicalPoint>> QtWindowManager::cursorScreenPoint() {
    if (!QGuiApplication::primaryScreen()) {
        co_return std::nullopt;
    }
    co_return logicalPoint(QCursor::pos());
}

std::optional<WindowState> QtWindowManager::currentWindowState() const {
    const QWidget& target = window();
    const QScreen* screen = target.screen();
    if (!screen) {
        return std::nullopt;
    }
    const bool maximized = target.isMaximized();
    // A maximised window's own geometry is the screen's; the one it goes back to is kept.
    const QRect inside = maximized ? target.normalGeometry() : target.geometry();
    const QRect outer = inside.marginsAdded(maximized && m_normalFrame ? *m_normalFrame : frame());
    return WindowState{screen->name().toStdString(),
                       {logicalPoint(outer.topLeft()), logicalSize(outer.size())},
                       maximized};
}

void QtWindowManager::noteNormalFrame() {
    const QWidget& target = window();
    if (target.isVisible() && !(target.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen |
                                                        Qt::WindowMinimized))) {
        m_normalFrame = frame();
    }
}

} // namespace mivo

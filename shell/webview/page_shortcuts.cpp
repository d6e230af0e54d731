#include "page_shortcuts.h"

#include "desktop_crm_shell.h"
#include "desktop_crm_shell_state.h"
#include "find_bar.h"
#include "print_handler.h"
#include "zoom_indicator.h"
#include "zoom_memory.h"
#include "zoom_steps.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QWebEngineView>
#include <QWheelEvent>

namespace mivo {
namespace {

// One notch of a mouse wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;

} // namespace

PageShortcuts::PageShortcuts(QWebEngineView& view, DesktopCrmShellState& state,
                             std::optional<std::filesystem::path> zoomFolder)
    : QObject(&view), m_view(view), m_zoomFolder(std::move(zoomFolder)) {
    m_findBar = new FindBar(view, *view.page());
    m_zoomIndicator = new ZoomIndicator(view);
    // Before the first page: the page takes it as its level for every page it loads.
    if (m_zoomFolder) {
        if (const std::optional<double> kept = readZoom(*m_zoomFolder)) {
            view.page()->setZoomFactor(*kept);
        }
    }

    const auto refresh = [state = &state] { state->reload(); };
    addShortcut(QKeySequence(Qt::Key_F5), refresh);
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), refresh);
    const auto hardRefresh = [this] {
        m_view.page()->triggerAction(QWebEnginePage::ReloadAndBypassCache);
    };
    addShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), hardRefresh);
    addShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5), hardRefresh);

    const auto back = [this] { m_view.page()->triggerAction(QWebEnginePage::Back); };
    const auto forward = [this] { m_view.page()->triggerAction(QWebEnginePage::Forward); };
    addShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), back);
    addShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), forward);
    addShortcut(QKeySequence(Qt::Key_Back), back);
    addShortcut(QKeySequence(Qt::Key_Forward), forward);

    // Ctrl+= is Ctrl+Plus without Shift on most layouts. The keypad's keys need no entries of
    // their own: Qt tries them without the keypad modifier.
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { zoomIn(); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { zoomIn(); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { zoomOut(); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { resetZoom(); });

    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { openPrintDialog(m_view); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { m_findBar->open(); });

    // The engine's own widget inside the view takes the mouse; it comes and goes with the
    // renderer.
    view.installEventFilter(this);
    for (QObject* child : view.children()) {
        watchMouse(child);
    }
}

void PageShortcuts::addShortcut(const QKeySequence& keys, std::function<void()> action) {
    auto* shortcut = new QShortcut(
        keys, &m_view,
        [this, action = std::move(action)] {
            if (keyboardOnScreen())
                action();
        },
        Qt::WindowShortcut);
    shortcut->setAutoRepeat(true);
}

bool PageShortcuts::keyboardOnScreen() const {
    // The screen around the view, header included; a form laid over it (the report) is not.
    const QWidget* scope = &m_view;
    for (const QWidget* above = m_view.parentWidget(); above; above = above->parentWidget()) {
        if (qobject_cast<const DesktopCrmShell*>(above)) {
            scope = above;
            break;
        }
    }
    const QWidget* focus = QApplication::focusWidget();
    return !focus || focus == scope || scope->isAncestorOf(focus);
}

void PageShortcuts::zoomIn() {
    setZoom(zoomInFrom(m_view.page()->zoomFactor()));
}

void PageShortcuts::zoomOut() {
    setZoom(zoomOutFrom(m_view.page()->zoomFactor()));
}

void PageShortcuts::resetZoom() {
    setZoom(1.0);
}

void PageShortcuts::setZoom(double factor) {
    // The page keeps its factor across navigations for the rest of the run; the file keeps it
    // for the runs after.
    m_view.page()->setZoomFactor(factor);
    m_zoomIndicator->showPercent(zoomPercent(factor));
    if (m_zoomFolder) {
        writeZoom(*m_zoomFolder, factor);
    }
}

void PageShortcuts::watchMouse(QObject* widget) {
    if (widget->isWidgetType() && widget != m_findBar && widget != m_zoomIndicator) {
        widget->installEventFilter(this);
    }
}

bool PageShortcuts::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched == &m_view) {
            watchMouse(static_cast<QChildEvent*>(event)->child());
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (button != Qt::BackButton && button != Qt::ForwardButton) {
            return false;
        }
        // On the press, as browsers do; the release must not reach the page as a second go.
        if (event->type() == QEvent::MouseButtonPress) {
            m_view.page()->triggerAction(button == Qt::BackButton ? QWebEnginePage::Back
                                                                  : QWebEnginePage::Forward);
        }
        return true;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier)) {
            return false;
        }
        m_wheelRemainder += wheel->angleDelta().y();
        while (m_wheelRemainder >= kWheelNotch) {
            m_wheelRemainder -= kWheelNotch;
            zoomIn();
        }
        while (m_wheelRemainder <= -kWheelNotch) {
            m_wheelRemainder += kWheelNotch;
            zoomOut();
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace mivo

/*
 * Replaces what Qt tells screen readers about the application and a marked window.
 * presentWindowToScreenReaders installs a factory, marks the window and discards descriptions made
 * before. From then on the factory answers for the application with its shown windows, and for the
 * marked window with its own children followed by its open popups. Both lists are worked out anew
 * on each call, so nothing has to be updated when a window or menu opens or closes.
 */
#include "accessible_window.h"

#include "accessible_role.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace mivo {
namespace {

constexpr char kFrameProperty[] = "mivoApplicationFrame";

class FrameAccessible final : public QAccessibleWidget {
public:
    explicit FrameAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override {
        return QAccessibleWidget::childCount() + static_cast<int>(openPopups().size());
    }

    QAccessibleInterface* child(int index) const override {
        // Popups are numbered after the window's own children: with 3 children and 2 open popups,
        // indexes 3 and 4 are the popups. childCount and indexOfChild keep to the same numbering
        // and must change together with this.
        const int own = QAccessibleWidget::childCount();
        if (index < own) {
            return QAccessibleWidget::child(index);
        }
        const QList<QWidget*> popups = openPopups();
        return index - own < popups.size()
                   ? QAccessible::queryAccessibleInterface(popups[index - own])
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const int own = QAccessibleWidget::indexOfChild(child);
        if (own >= 0 || !child) {
            return own;
        }
        // An object that is no widget casts to null, which is never in the popup list, so the
        // answer is -1.
        const auto popup = openPopups().indexOf(qobject_cast<QWidget*>(child->object()));
        return popup < 0 ? -1 : QAccessibleWidget::childCount() + static_cast<int>(popup);
    }

private:
    QList<QWidget*> openPopups() const {
        QList<QWidget*> popups;
        // Direct children only: a popup whose parent lies deeper in the window is not listed.
        for (QWidget* child : widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->windowType() == Qt::Popup && child->isVisible()) {
                popups.push_back(child);
            }
        }
        return popups;
    }
};

// Qt's application without the windows that show nothing.
class ShownWindowsApplication final : public QAccessibleObject {
public:
    ShownWindowsApplication() : QAccessibleObject(qApp) {}

    // The application is the root of the tree, so it has neither a window nor a parent.
    QWindow* window() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Application; }
    QAccessible::State state() const override { return {}; }

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
        case QAccessible::Name: return QGuiApplication::applicationName();
        case QAccessible::Description: return QCoreApplication::applicationFilePath();
        default: return {};
        }
    }

    int childCount() const override { return static_cast<int>(shownWindows().size()); }

    QAccessibleInterface* child(int index) const override {
        const QObjectList windows = shownWindows();
        return index >= 0 && index < windows.size()
                   ? QAccessible::queryAccessibleInterface(windows[index])
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? static_cast<int>(shownWindows().indexOf(child->object())) : -1;
    }

    QAccessibleInterface* focusChild() const override {
        QWindow* focus = QGuiApplication::focusWindow();
        return focus ? focus->accessibleRoot() : nullptr;
    }

private:
    // As Qt lists them, less the ones hidden or never made on screen.
    static QObjectList shownWindows() {
        QObjectList windows;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            // Popups do not count as windows of the application here; FrameAccessible lists those
            // of the marked window.
            if (window->type() == Qt::Popup || window->type() == Qt::Desktop ||
                !window->handle() || !window->isVisible()) {
                continue;
            }
            if (QAccessibleInterface* root = window->accessibleRoot(); root && root->object()) {
                // Keeping the root's object, not the QWindow, lets indexOfChild compare it with
                // child->object().
                windows.push_back(root->object());
            }
        }
        return windows;
    }
};

QAccessibleInterface* topFactory(const QString&, QObject* object) {
    if (object == qApp) {
        return new ShownWindowsApplication();
    }
    auto* widget = qobject_cast<QWidget*>(object);
    // isWindow() is checked as well, so the mark has no effect on a widget embedded in another.
    if (widget && widget->isWindow() && widget->property(kFrameProperty).toBool()) {
        return new FrameAccessible(widget);
    }
    return nullptr;
}

} // namespace

void presentWindowToScreenReaders(QWidget& window) {
    // Factory and mark come first, because the queries below may build a description at once and
    // would otherwise get Qt's own. The QApplication must exist by now, as qApp is dereferenced.
    QAccessible::installFactory(topFactory);
    window.setProperty(kFrameProperty, true);
    describeAnewUnless(*qApp, [](const QAccessibleInterface& described) {
        return dynamic_cast<const ShownWindowsApplication*>(&described) != nullptr;
    });
    describeAnewUnless(window, [](const QAccessibleInterface& described) {
        return dynamic_cast<const FrameAccessible*>(&described) != nullptr;
    });
}

} // namespace mivo

/*
 * Stacks child widgets over one another and tells screen readers which of them are on show.
 * `addLayer` records each layer with its placement, and every resize lays the recorded ones out
 * again. `shownLayers` works from the live child order instead, so it also finds widgets put on
 * top without being recorded. The accessible interface asks it afresh on each call and stores no
 * list.
 */
#include "layer_stack.h"

#include "accessible_role.h"

#include <QAccessibleWidget>

#include <algorithm>

namespace mivo {
namespace {

class LayerStackAccessible final : public QAccessibleWidget {
public:
    explicit LayerStackAccessible(LayerStack* stack) : QAccessibleWidget(stack) {}

    int childCount() const override { return static_cast<int>(layers().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = layers();
        return index >= 0 && index < shown.size()
                   ? QAccessible::queryAccessibleInterface(shown[index])
                   : nullptr;
    }

    // A widget that is hidden or covered is not in the list and gives -1, as null does.
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? static_cast<int>(layers().indexOf(qobject_cast<QWidget*>(child->object())))
                     : -1;
    }

private:
    QList<QWidget*> layers() const { return static_cast<const LayerStack*>(widget())->shownLayers(); }
};

QAccessibleInterface* layerStackFactory(const QString&, QObject* object) {
    auto* stack = qobject_cast<LayerStack*>(object);
    return stack ? new LayerStackAccessible(stack) : nullptr;
}

} // namespace

LayerStack::LayerStack(QWidget* parent) : QWidget(parent) {
    QAccessible::installFactory(layerStackFactory);
    describeAnewUnless(*this, [](const QAccessibleInterface& described) {
        return dynamic_cast<const LayerStackAccessible*>(&described) != nullptr;
    });
}

void LayerStack::addLayer(QWidget* layer, Placement placement, Shown shown) {
    layer->setParent(this);
    layer->raise();
    // Re-parenting hides a widget.
    layer->setVisible(shown == Shown::Yes);
    m_layers.emplace_back(layer, placement);
    place(layer, placement);
}

QList<QWidget*> LayerStack::shownLayers() const {
    QList<QWidget*> shown;
    // Children are kept in drawing order, raised ones last.
    const QObjectList& drawn = children();
    // Walks from the top down and stops at the first shown layer that fills the area. With a page,
    // a bar, a shown fill panel and a shadow, lowest first, it returns the panel and the shadow.
    for (auto it = drawn.crbegin(); it != drawn.crend(); ++it) {
        auto* widget = qobject_cast<QWidget*>(*it);
        // isHidden rather than isVisible, so the answer does not depend on the window being on
        // screen yet.
        if (!widget || widget->isWindow() || widget->isHidden()) {
            continue;
        }
        shown.prepend(widget);
        const auto layer = std::find_if(m_layers.begin(), m_layers.end(),
                                        [&](const auto& entry) { return entry.first == widget; });
        if (layer != m_layers.end() && layer->second == Placement::Fill) {
            break;
        }
    }
    return shown;
}

void LayerStack::place(QWidget* layer, Placement placement) const {
    switch (placement) {
    case Placement::Fill:
        layer->setGeometry(rect());
        return;
    case Placement::TopEdge:
        layer->setGeometry(0, 0, width(), layer->height());
        return;
    }
}

void LayerStack::resizeEvent(QResizeEvent*) {
    // Hidden layers are placed too, so one shown later already has the current size.
    for (const auto& [layer, placement] : m_layers) {
        place(layer, placement);
    }
}

} // namespace mivo

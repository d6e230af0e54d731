#include "layer_stack.h"

namespace mivo {

LayerStack::LayerStack(QWidget* parent) : QWidget(parent) {
}

void LayerStack::addLayer(QWidget* layer, Placement placement) {
    layer->setParent(this);
    layer->raise();
    // Re-parenting hides a widget; whether a layer shows is decided by its owner afterwards.
    layer->show();
    m_layers.emplace_back(layer, placement);
    place(layer, placement);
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
    for (const auto& [layer, placement] : m_layers) {
        place(layer, placement);
    }
}

} // namespace mivo

#pragma once

#include <QWidget>

namespace mivo {

// Holds layers drawn one over the other, in the order they were added. Each layer either
// fills the area or runs along its top edge at its own fixed height. Layers come and go by
// being shown or hidden; none is ever re-created, re-parented or re-ordered.
class LayerStack : public QWidget {
    Q_OBJECT
public:
    enum class Placement { Fill, TopEdge };

    explicit LayerStack(QWidget* parent = nullptr);

    // Takes the layer as a child, over the ones added before it.
    void addLayer(QWidget* layer, Placement placement);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(QWidget* layer, Placement placement) const;

    std::vector<std::pair<QWidget*, Placement>> m_layers;
};

} // namespace mivo

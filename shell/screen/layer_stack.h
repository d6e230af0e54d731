#pragma once

#include <QWidget>

namespace mivo {

// Holds layers drawn one over the other, in the order they were added or raised. Each layer
// either fills the area or runs along its top edge at its own fixed height. Layers come and
// go by being shown or hidden; none is ever re-created or re-parented. Screen readers find
// only what of it is on screen.
class LayerStack : public QWidget {
    Q_OBJECT
public:
    enum class Placement { Fill, TopEdge };

    explicit LayerStack(QWidget* parent = nullptr);

    enum class Shown { Yes, No };

    // Takes the layer as a child, over the ones added before it. A layer that starts hidden
    // is shown by its owner when it is needed, and is laid out only then.
    void addLayer(QWidget* layer, Placement placement, Shown shown = Shown::Yes);

    // The layers, and whatever else was put over them, that are not hidden and not under a
    // shown layer that fills the area; lowest first.
    QList<QWidget*> shownLayers() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(QWidget* layer, Placement placement) const;

    std::vector<std::pair<QWidget*, Placement>> m_layers;
};

} // namespace mivo

// What a screen reader finds in the content area: the layers on screen, lowest first, and
// nothing that is hidden or covered by a layer that fills the area.
#include "layer_stack.h"

#include <QAccessible>
#include <QStringList>

#include <gtest/gtest.h>

#include <cctype>
#include <utility>

namespace mivo {
namespace {

using Placement = LayerStack::Placement;

struct LayerCase {
    const char* name;
    QStringList hidden;
    // Raised after all were added, as the error panel is when it shows.
    QStringList raised;
    QStringList expected;
};

void PrintTo(const LayerCase& row, std::ostream* out) {
    *out << row.name;
}

class ShownLayers : public ::testing::TestWithParam<LayerCase> {};

// "page" fills the area, "bar" runs along its top, "panel" fills it, "shadow" along the top,
// and "over" is put over them all without being a layer.
TEST_P(ShownLayers, AreWhatAScreenReaderFinds) {
    const LayerCase& row = GetParam();
    LayerStack stack;
    stack.resize(400, 300);
    for (const auto& [name, placement] :
         {std::pair{"page", Placement::Fill}, std::pair{"bar", Placement::TopEdge},
          std::pair{"panel", Placement::Fill}, std::pair{"shadow", Placement::TopEdge}}) {
        auto* layer = new QWidget();
        layer->setObjectName(QLatin1String(name));
        layer->setAccessibleName(QLatin1String(name));
        stack.addLayer(layer, placement);
        layer->setVisible(!row.hidden.contains(QLatin1String(name)));
    }
    // Not a layer: put over the page by its owner, as the find bar is.
    auto* over = new QWidget(&stack);
    over->setObjectName(QStringLiteral("over"));
    over->setAccessibleName(QStringLiteral("over"));
    over->setVisible(!row.hidden.contains(QStringLiteral("over")));
    for (const QString& name : row.raised) {
        stack.findChild<QWidget*>(name)->raise();
    }
    stack.show();

    QAccessibleInterface* described = QAccessible::queryAccessibleInterface(&stack);
    ASSERT_NE(described, nullptr);
    QStringList read;
    for (int i = 0; i < described->childCount(); ++i) {
        QAccessibleInterface* child = described->child(i);
        ASSERT_NE(child, nullptr);
        read << child->text(QAccessible::Name);
        EXPECT_EQ(described->indexOfChild(child), i) << read.back().toStdString();
    }
    EXPECT_EQ(read, row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layers, ShownLayers,
    ::testing::Values(
        LayerCase{"the panel covers what lies under it", {}, {}, {"panel", "shadow", "over"}},
        LayerCase{"a raised panel covers what was over the page",
                  {},
                  {"panel", "shadow"},
                  {"panel", "shadow"}},
        LayerCase{"a hidden panel covers nothing",
                  {"panel"},
                  {},
                  {"page", "bar", "shadow", "over"}},
        LayerCase{"hidden ones are left out", {"panel", "bar", "over"}, {}, {"page", "shadow"}},
        LayerCase{"a raised layer counts from where it is drawn",
                  {"panel"},
                  {"page"},
                  {"page"}},
        LayerCase{"nothing shown", {"page", "bar", "panel", "shadow", "over"}, {}, {}}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

} // namespace
} // namespace mivo

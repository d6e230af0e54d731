#pragma once

#include <QWidget>

namespace mivo {

// The soft shadow that the header casts on whatever lies under it.
class HeaderShadow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 6;

    explicit HeaderShadow(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace mivo

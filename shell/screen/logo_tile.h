#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <optional>

namespace mivo {

// The logo cropped to fill a square with rounded corners, optionally on a bordered white tile.
class LogoTile : public QWidget {
    Q_OBJECT
public:
    struct Frame {
        QColor border;
        double cornerRadius = 10;
    };

    LogoTile(int side, std::optional<Frame> frame, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QPixmap& scaledLogo(QSize size, qreal scale);

    std::optional<Frame> m_frame;
    QPixmap m_scaled;
};

} // namespace mivo

#pragma once

#include <QLabel>
#include <QTimer>

#include <chrono>

namespace mivo {

// The page's zoom level, shown briefly at the top centre of the page after it changes.
class ZoomIndicator : public QLabel {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDisplayTime{1500};

    explicit ZoomIndicator(QWidget& host);

    // Shows "125%" for a moment; a newer level replaces it and starts the time again.
    void showPercent(int percent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QTimer m_timer;
};

} // namespace mivo

#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace mivo {

// A thin indeterminate progress bar: a segment sweeping across a light track. It animates
// only while shown, and repaints only while some of it can be seen.
class ActivityBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 3;

    explicit ActivityBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // A child, so that pictures of the screen can hold it at one moment.
    QVariantAnimation m_sweep;
};

} // namespace mivo

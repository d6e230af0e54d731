#pragma once

#include <QWidget>

namespace mivo {

// One line of text at most `maximumTextWidth` wide, and never wider than the room it is
// given: the rest is cut and ends in an ellipsis. It gives up room before anything else in
// its row, so a long text never pushes its neighbours away.
class StatusLabel : public QWidget {
    Q_OBJECT
public:
    StatusLabel(int maximumTextWidth, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    // What is drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_maximumTextWidth;
    QString m_text;
};

} // namespace mivo

#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace mivo {

// A short message in a bar along the bottom of its parent, over whatever is there. It has
// no action and goes away by itself. SnackQueue decides which one is shown.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDisplayTime{4000};

    // Shows `message` over `host` and returns the bar, which deletes itself when its time is up.
    static SnackBar* present(QWidget& host, const QString& message,
                             std::chrono::milliseconds displayTime = kDisplayTime);

    QString message() const { return m_message->text(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SnackBar(QWidget& host, const QString& message, std::chrono::milliseconds displayTime);
    void placeAtBottom();

    QLabel* m_message;
    QTimer m_timer;
};

} // namespace mivo

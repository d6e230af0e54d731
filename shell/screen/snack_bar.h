#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace mivo {

// A short message in a bar along the bottom of its parent, over whatever is there, with at most
// one action button. It goes away by itself, or when its action is clicked. SnackQueue decides
// which one is shown.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDisplayTime{4000};
    // Time to read the message and reach its button.
    static constexpr std::chrono::milliseconds kActionDisplayTime{10000};

    // Shows `message` over `host` and returns the bar, which deletes itself when its time is up.
    static SnackBar* present(QWidget& host, const QString& message,
                             std::chrono::milliseconds displayTime = kDisplayTime,
                             const QString& actionLabel = {},
                             std::function<void()> action = {});

    QString message() const { return m_message->text(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SnackBar(QWidget& host, const QString& message, std::chrono::milliseconds displayTime,
             const QString& actionLabel, std::function<void()> action);
    void placeAtBottom();

    QLabel* m_message;
    QTimer m_timer;
};

} // namespace mivo

#pragma once

#include "snack_bar.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <deque>
#include <functional>

namespace mivo {

// Shows messages over a host one at a time, each for its full time, in the order they came.
// Only a few wait: when more arrive, the oldest waiting ones are dropped, so a burst never
// keeps the user reading for minutes.
class SnackQueue final : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kMaximumWaiting = 3;

    explicit SnackQueue(QWidget& host,
                        std::chrono::milliseconds displayTime = SnackBar::kDisplayTime);

    void show(const QString& message);
    // A message with an action stays for SnackBar::kActionDisplayTime, or until clicked.
    void show(const QString& message, const QString& actionLabel, std::function<void()> action);

    // The message on screen, if any, then those waiting, in order.
    QStringList pending() const;

private:
    void showNext();

    QWidget& m_host;
    std::chrono::milliseconds m_displayTime;
    QPointer<SnackBar> m_shown;
    struct Waiting {
        QString message;
        QString actionLabel;
        std::function<void()> action;
    };
    std::deque<Waiting> m_waiting;
};

} // namespace mivo

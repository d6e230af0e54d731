#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace mivo {

// Covers the page after a main-page failure: a card with the logo, the heading, the message
// and a way to try again.
class PageErrorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 560;

    PageErrorView(const QString& message, std::function<void()> onRetry, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;
    // When the page will be tried again by itself; empty hides the line.
    void setRetryNote(const QString& note);
    QString retryNote() const;
    // Puts the keyboard on "Try Again".
    void focusRetry();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_message;
    QLabel* m_retryNote;
    QPushButton* m_retry;
};

} // namespace mivo

#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <initializer_list>
#include <optional>

namespace mivo {

// A form as a modal layer inside its host: a darkened cover over the whole host with a card
// centred on it, drawn by the window itself so that it looks the same with or without a
// compositor. While it is open, the host's other widgets get no input, the window's shortcuts
// stay quiet and Tab goes round the form. A click on the darkened area or Escape rejects it.
class FormLayer : public QWidget {
    Q_OBJECT
public:
    // Closes the form without an answer.
    virtual void reject() = 0;

Q_SIGNALS:
    // The form has closed, with or without an answer.
    void closed();

protected:
    // `title` is the form's heading and its name for a screen reader, which announces the
    // layer as a dialog.
    FormLayer(QWidget& host, const QString& title);

    QWidget& host() const { return m_host; }
    // Builds the card centred on the layer: the heading, `column` and the row of `actions` on
    // the right. `name` names the card (name + "Card") and the heading (name + "Heading").
    void setContent(const QString& name, QWidget* column, std::initializer_list<QWidget*> actions);
    // Shows the layer with the keyboard in `first`, where focus straying under it returns.
    void openWith(QWidget* first);
    bool isClosed() const { return m_closed; }
    // Hides the layer, gives the keyboard back to where it was and says so; the answer is set
    // before.
    void closeLayer();

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget& m_host;
    QWidget* m_card = nullptr;
    QPointer<QWidget> m_focusBefore;
    QElapsedTimer m_openedAt;
    bool m_closed = false;
};

// Resumes once the form has closed, with its answer, and deletes it later; a form torn down
// with its window never resumes this, which only happens when the application ends.
template <typename Form, typename Answer>
QCoro::Task<std::optional<Answer>> answerOf(Form* opened,
                                            const std::optional<Answer>& (Form::*answer)() const) {
    QPointer<Form> form(opened);
    co_await qCoro(static_cast<FormLayer*>(opened), &FormLayer::closed);
    if (!form) {
        co_return std::nullopt;
    }
    std::optional<Answer> result = (form->*answer)();
    form->deleteLater();
    co_return result;
}

} // namespace mivo

#pragma once

#include "form_layer.h"
#include "form_parts.h"

class QLineEdit;
class QPushButton;

namespace mivo {

enum class PageQuestionKind {
    Alert,   // the page's alert(): a message and "OK"
    Confirm, // the page's confirm(): "Cancel" or "OK"
    Prompt,  // the page's prompt(): a line of text, "Cancel" or "OK"
    Leave,   // the page asks before it is replaced: "Leave" or "Stay"
};

struct PageQuestion {
    PageQuestionKind kind = PageQuestionKind::Alert;
    QString message;       // the page's words; the leave question has its own
    QString defaultAnswer; // a prompt's starting text
};

struct PageAnswer {
    bool accepted = false; // "OK" or "Leave"
    QString text;          // a prompt's line, when accepted
};

// A page's question as a form layer over its host, in the window's own words and style. The
// page's text is shown as plain text and cut when very long. Escape, a click on the darkened
// area, "Cancel" and "Stay" all decline; Enter presses the focused button.
class PageQuestionDialog final : public FormLayer {
    Q_OBJECT
public:
    PageQuestionDialog(QWidget& host, const PageQuestion& question);

    void open();
    void reject() override;

    // Set once the form has closed.
    const std::optional<PageAnswer>& answer() const { return m_answer; }

private:
    QPushButton* button(const QString& text, const QString& name, ActionKind kind);
    void accept();
    void close(PageAnswer answer);

    QLineEdit* m_field = nullptr;
    QWidget* m_first = nullptr;
    std::optional<PageAnswer> m_answer;
};

// Asks over the root's window and returns the answer. The web engine wants the answer before
// its call returns, so this runs the event loop until the form closes; the page waits, the
// window does not. Nothing when there is no window to ask in; a declined answer when the form
// went without one (the application ending).
std::optional<PageAnswer> askPageNow(const PageQuestion& question);

// The longest page text a form shows, in UTF-16 code units.
inline constexpr int kPageTextLimit = 1000;

} // namespace mivo

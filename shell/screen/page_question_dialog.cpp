/*
 * Turns a page's alert, confirm, prompt or leave question into a form and its answer. The
 * constructor picks the words and buttons by kind; the buttons, and Enter in the prompt's field,
 * lead to accept or reject, and both end in close, which stores one answer and closes the layer.
 * askPageNow wraps this into a blocking call: it opens the form, runs a nested event loop until
 * the form closes or is destroyed, and copies the answer before deleting the form.
 */
#include "page_question_dialog.h"

#include "navigator_key.h"

#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mivo {
namespace {

constexpr int kColumnWidth = 420;

QString headingFor(PageQuestionKind kind) {
    switch (kind) {
    case PageQuestionKind::Alert: return QStringLiteral("Message from the page");
    case PageQuestionKind::Confirm:
    case PageQuestionKind::Prompt: return QStringLiteral("The page asks");
    case PageQuestionKind::Leave: return QStringLiteral("Leave this page?");
    }
    // Reached only by a value outside the enumerators; with no default case the compiler can warn
    // when a kind is added without a heading.
    return {};
}

QString shownText(const PageQuestion& question) {
    if (question.kind == PageQuestionKind::Leave) {
        return QStringLiteral("Changes you made on this page may not be saved.");
    }
    // A message of 1000 units is shown whole; one of 1001 is cut to the first 1000 plus an
    // ellipsis.
    if (question.message.size() <= kPageTextLimit) {
        return question.message;
    }
    return question.message.left(kPageTextLimit) + QChar(0x2026);
}

} // namespace

PageQuestionDialog::PageQuestionDialog(QWidget& host, const PageQuestion& question)
    : FormLayer(host, headingFor(question.kind)) {
    setObjectName(QStringLiteral("pageQuestionDialog"));

    auto* column = new QWidget(this);
    column->setFixedWidth(kColumnWidth);
    auto* fields = new QVBoxLayout(column);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(4);
    QLabel* message =
        formText(shownText(question), QStringLiteral("pageMessage"), TextKind::Message, column);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fields->addWidget(message);

    if (question.kind == PageQuestionKind::Prompt) {
        m_field = new QLineEdit(question.defaultAnswer, column);
        m_field->setObjectName(QStringLiteral("pageAnswer"));
        // Selected, the page's default is replaced by the first key typed.
        m_field->selectAll();
        connect(m_field, &QLineEdit::returnPressed, this, &PageQuestionDialog::accept);
        fields->addSpacing(12);
        fields->addWidget(fieldLabel(QStringLiteral("Your answer"), m_field, column));
        fields->addWidget(m_field);
    }

    switch (question.kind) {
    case PageQuestionKind::Alert: {
        auto* ok = button(QStringLiteral("OK"), QStringLiteral("okButton"), ActionKind::Filled);
        connect(ok, &QPushButton::clicked, this, &PageQuestionDialog::accept);
        m_first = ok;
        setContent(QStringLiteral("pageQuestion"), column, {ok});
        return;
    }
    case PageQuestionKind::Confirm:
    case PageQuestionKind::Prompt: {
        auto* cancel = button(QStringLiteral("Cancel"), QStringLiteral("cancelButton"),
                              ActionKind::Text);
        auto* ok = button(QStringLiteral("OK"), QStringLiteral("okButton"), ActionKind::Filled);
        connect(cancel, &QPushButton::clicked, this, &PageQuestionDialog::reject);
        connect(ok, &QPushButton::clicked, this, &PageQuestionDialog::accept);
        // A prompt starts in its field, a confirm on "OK"; the cast gives both branches one
        // pointer type.
        m_first = m_field ? static_cast<QWidget*>(m_field) : ok;
        setContent(QStringLiteral("pageQuestion"), column, {cancel, ok});
        return;
    }
    case PageQuestionKind::Leave: {
        // Staying loses nothing, so it is the filled button and has the keyboard.
        auto* leave = button(QStringLiteral("Leave"), QStringLiteral("leaveButton"),
                             ActionKind::Text);
        auto* stay = button(QStringLiteral("Stay"), QStringLiteral("stayButton"),
                            ActionKind::Filled);
        // Accepting means leaving, so dismissing the form counts as staying.
        connect(leave, &QPushButton::clicked, this, &PageQuestionDialog::accept);
        connect(stay, &QPushButton::clicked, this, &PageQuestionDialog::reject);
        m_first = stay;
        setContent(QStringLiteral("pageQuestion"), column, {leave, stay});
        return;
    }
    }
}

QPushButton* PageQuestionDialog::button(const QString& text, const QString& name,
                                        ActionKind kind) {
    QPushButton* made = actionButton(text, name, kind, this);
    // No text field here takes Enter for itself but the prompt's, which answers.
    made->setAutoDefault(true);
    return made;
}

void PageQuestionDialog::open() {
    openWith(m_first);
}

void PageQuestionDialog::reject() {
    close(PageAnswer{});
}

void PageQuestionDialog::accept() {
    // Only a prompt has a field; the other kinds accept with an empty text.
    close(PageAnswer{.accepted = true, .text = m_field ? m_field->text() : QString()});
}

void PageQuestionDialog::close(PageAnswer answer) {
    // The first answer stands: a later accept or reject changes nothing.
    if (isClosed()) {
        return;
    }
    m_answer = std::move(answer);
    closeLayer();
}

std::optional<PageAnswer> askPageNow(const PageQuestion& question) {
    QWidget* host = formLayerHost();
    // No answer at all, unlike a declined one, lets the caller see that nobody was asked.
    if (!host) {
        return std::nullopt;
    }
    auto* form = new PageQuestionDialog(*host, question);
    // The window may be destroyed, and the form with it, while the loop runs; the pointer then
    // turns null and the answer is a decline.
    QPointer<PageQuestionDialog> alive(form);
    QEventLoop loop;
    QObject::connect(form, &FormLayer::closed, &loop, &QEventLoop::quit);
    // Torn down with its window: nothing will close it any more.
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->open();
    loop.exec();
    if (!alive) {
        return PageAnswer{};
    }
    // The loop also ends with the application, with the form still open.
    form->reject();
    // Set by now: reject either left an earlier answer alone or stored a decline.
    PageAnswer answer = *form->answer();
    form->deleteLater();
    return answer;
}

} // namespace mivo

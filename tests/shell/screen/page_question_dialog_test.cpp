// The forms a page's questions are asked in, and what every form layer gives a screen reader.
#include "page_question_dialog.h"
#include "proxy_login_dialog.h"
#include "report_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace mivo {
namespace {

// Gives the forms an active window to lie over. Without activation there is no focus widget, and
// the key presses and focus checks below depend on one.
class FormWindow : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(1280, 820);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Uses EXPECT because googletest's ASSERT macros only work in functions returning void. A
    // missing part is reported and null is returned, so the test itself is not stopped here.
    template <typename W> static W* part(QWidget& form, const char* name) {
        auto* found = form.findChild<W*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Outlives the forms that tests create as locals, which are destroyed when the test body ends.
    QWidget window;
};

using Act = std::function<void(PageQuestionDialog&)>;

// Only builds the action; the button is looked up when the action runs on an open form. The name
// is kept as a pointer, so pass a string literal. The ASSERT leaves just the action, after which
// the test goes on to find that nothing closed.
Act pressButton(const char* name) {
    return [name](PageQuestionDialog& form) {
        auto* button = form.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    };
}

// The focus widget is asked for when the key is sent, not when the table is built. The key
// therefore goes wherever the form put the focus on opening, which is what the Enter rows check.
Act pressKey(Qt::Key key) {
    return [key](PageQuestionDialog&) { QTest::keyClick(QApplication::focusWidget(), key); };
}

struct AnswerCase {
    const char* name;
    PageQuestionKind kind;
    Act act;
    bool accepted;
    // Rows that leave this out expect an empty answer text. For PromptCancel that means the
    // starting "Monday" must not come back with the refusal.
    const char* text = "";
};

void PrintTo(const AnswerCase& row, std::ostream* out) {
    *out << row.name;
}

class PageQuestionAnswers : public FormWindow, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PageQuestionAnswers, CloseTheFormWithTheirAnswer) {
    const AnswerCase& row = GetParam();
    // Each kind is given the same starting text, though only the accepted prompt is expected to
    // return it.
    PageQuestionDialog form(window, {row.kind, QStringLiteral("Next call on?"),
                                     QStringLiteral("Monday")});
    // Set up before the form opens, so that a signal sent at any point is counted. Exactly one is
    // expected, which also catches a form that closes twice.
    QSignalSpy closed(&form, &FormLayer::closed);
    form.open();
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.geometry(), window.rect()) << "the darkened area covers the window";
    row.act(form);
    ASSERT_EQ(closed.size(), 1);
    EXPECT_FALSE(form.isVisible());
    // Fatal, since the answer is dereferenced on the next lines.
    ASSERT_TRUE(form.answer());
    EXPECT_EQ(form.answer()->accepted, row.accepted);
    EXPECT_EQ(form.answer()->text, QString::fromUtf8(row.text));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PageQuestionAnswers,
    ::testing::Values(
        AnswerCase{"AlertOk", PageQuestionKind::Alert, pressButton("okButton"), true},
        AnswerCase{"AlertEnter", PageQuestionKind::Alert, pressKey(Qt::Key_Return), true},
        AnswerCase{"ConfirmOk", PageQuestionKind::Confirm, pressButton("okButton"), true},
        AnswerCase{"ConfirmEnter", PageQuestionKind::Confirm, pressKey(Qt::Key_Return), true},
        AnswerCase{"ConfirmCancel", PageQuestionKind::Confirm, pressButton("cancelButton"),
                   false},
        AnswerCase{"PromptTypedAndEnter", PageQuestionKind::Prompt,
                   [](PageQuestionDialog& form) {
                       // The starting text is selected, so typing replaces it.
                       QTest::keyClicks(QApplication::focusWidget(), "Tuesday");
                       // Runs the action straight away. The focus is still in the field just typed
                       // into, so Enter is pressed there.
                       pressKey(Qt::Key_Return)(form);
                   },
                   true, "Tuesday"},
        AnswerCase{"PromptStartingText", PageQuestionKind::Prompt, pressButton("okButton"), true,
                   "Monday"},
        AnswerCase{"PromptCancel", PageQuestionKind::Prompt, pressButton("cancelButton"), false},
        AnswerCase{"LeaveLeave", PageQuestionKind::Leave, pressButton("leaveButton"), true},
        AnswerCase{"LeaveStay", PageQuestionKind::Leave, pressButton("stayButton"), false},
        AnswerCase{"LeaveEnterStays", PageQuestionKind::Leave, pressKey(Qt::Key_Return), false},
        AnswerCase{"LeaveEscape", PageQuestionKind::Leave, pressKey(Qt::Key_Escape), false},
        AnswerCase{"LeaveClickOutside", PageQuestionKind::Leave,
                   [](PageQuestionDialog& form) {
                       // Waits 50 ms longer than the double-click interval, so the click below
                       // cannot be taken as the second half of a double click.
                       QTest::qWait(QApplication::doubleClickInterval() + 50);
                       // The form covers the whole window, so a point near its corner hits the
                       // darkened area around the pane and not the pane. Such a click counts as
                       // staying.
                       QTest::mouseClick(&form, Qt::LeftButton, {}, QPoint(5, 5));
                   },
                   false}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) {
        // Test names may hold only letters, digits and underscores and must be unique, which is
        // why these rows are named without spaces.
        return std::string(info.param.name);
    });

struct TextCase {
    const char* name;
    PageQuestion question;
    QString heading;
    QString shown;
    QStringList buttons;
};

void PrintTo(const TextCase& row, std::ostream* out) {
    *out << row.name;
}

// Checks the wording only; no question is answered here.
class PageQuestionTexts : public FormWindow, public ::testing::WithParamInterface<TextCase> {};

TEST_P(PageQuestionTexts, SpeakInTheWindowsWordsAndShowThePagesAsPlainText) {
    const TextCase& row = GetParam();
    PageQuestionDialog form(window, row.question);
    form.open();
    EXPECT_EQ(form.windowTitle(), row.heading);
    EXPECT_EQ(part<QLabel>(form, "pageQuestionHeading")->text(), row.heading);
    auto* message = part<QLabel>(form, "pageMessage");
    EXPECT_EQ(message->text(), row.shown);
    EXPECT_EQ(message->textFormat(), Qt::PlainText) << "page text is never markup";
    QStringList buttons;
    // Collected in child order and compared as a list, so swapping Cancel and OK fails too, as
    // does an extra button.
    for (auto* button : form.findChildren<QPushButton*>()) {
        buttons << button->text();
    }
    EXPECT_EQ(buttons, row.buttons);
}

// The two long rows sit on either side of the cut: a text of exactly kPageTextLimit characters is
// shown unchanged, while one 500 longer keeps the first kPageTextLimit and gains a single ellipsis
// character. The Leave row passes a text of its own and expects it to be replaced by the fixed
// sentence.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PageQuestionTexts,
    ::testing::Values(
        TextCase{"Alert",
                 {PageQuestionKind::Alert, QStringLiteral("<b>Saved</b> & <img src=x>"), {}},
                 QStringLiteral("Message from the page"),
                 QStringLiteral("<b>Saved</b> & <img src=x>"),
                 {QStringLiteral("OK")}},
        TextCase{"ConfirmLong",
                 {PageQuestionKind::Confirm, QString(kPageTextLimit + 500, QLatin1Char('x')), {}},
                 QStringLiteral("The page asks"),
                 QString(kPageTextLimit, QLatin1Char('x')) + QChar(0x2026),
                 {QStringLiteral("Cancel"), QStringLiteral("OK")}},
        TextCase{"ConfirmAtTheLimit",
                 {PageQuestionKind::Confirm, QString(kPageTextLimit, QLatin1Char('y')), {}},
                 QStringLiteral("The page asks"),
                 QString(kPageTextLimit, QLatin1Char('y')),
                 {QStringLiteral("Cancel"), QStringLiteral("OK")}},
        TextCase{"Prompt",
                 {PageQuestionKind::Prompt, QStringLiteral("Next call on?"), {}},
                 QStringLiteral("The page asks"),
                 QStringLiteral("Next call on?"),
                 {QStringLiteral("Cancel"), QStringLiteral("OK")}},
        TextCase{"Leave",
                 {PageQuestionKind::Leave, QStringLiteral("whatever the engine says"), {}},
                 QStringLiteral("Leave this page?"),
                 QStringLiteral("Changes you made on this page may not be saved."),
                 {QStringLiteral("Leave"), QStringLiteral("Stay")}}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

struct FormCase {
    const char* name;
    // Returns a new form that the caller must delete. Building waits until the test runs, because
    // the host window does not exist when the table is made.
    std::function<FormLayer*(QWidget&)> make;
    QString title;
};

void PrintTo(const FormCase& row, std::ostream* out) {
    *out << row.name;
}

class EveryForm : public FormWindow, public ::testing::WithParamInterface<FormCase> {};

// Regression: the proxy form was an unnamed pane with unnamed fields to a screen reader.
TEST_P(EveryForm, IsADialogWithAHeadingAndNamedFields) {
    // Deletes the form at the end of the test, before the fixture's window goes. A deleted QObject
    // takes itself off its parent's list, so the window does not delete it again.
    std::unique_ptr<FormLayer> form(GetParam().make(window));
    form->show();
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(form.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), GetParam().title);

    int headings = 0;
    for (auto* label : form->findChildren<QLabel*>()) {
        // Other labels in the form are passed over; only those announced as headings are counted
        // and must repeat the dialog's title.
        if (QAccessible::queryAccessibleInterface(label)->role() == QAccessible::Heading) {
            ++headings;
            EXPECT_EQ(label->text(), GetParam().title);
        }
    }
    EXPECT_EQ(headings, 1);

    QList<QWidget*> fields;
    for (auto* field : form->findChildren<QLineEdit*>())
        fields << field;
    for (auto* field : form->findChildren<QPlainTextEdit*>())
        fields << field;
    // Without this, a form whose fields were not found would pass, as the loop below would have
    // nothing to check.
    ASSERT_FALSE(fields.isEmpty());
    for (QWidget* field : fields) {
        EXPECT_FALSE(field->accessibleName().isEmpty()) << field->objectName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, EveryForm,
    ::testing::Values(
        FormCase{"Report", [](QWidget& host) -> FormLayer* { return new ReportDialog(host); },
                 QStringLiteral("Report Issue")},
        FormCase{"ProxyLogin",
                 [](QWidget& host) -> FormLayer* {
                     return new ProxyLoginDialog(host, QStringLiteral("proxy.office.lan"));
                 },
                 QStringLiteral("Proxy Login")},
        FormCase{"PagePrompt",
                 [](QWidget& host) -> FormLayer* {
                     // Uses the prompt because that kind has a text field, which this test
                     // requires.
                     return new PageQuestionDialog(host, {PageQuestionKind::Prompt,
                                                          QStringLiteral("Next call on?"), {}});
                 },
                 QStringLiteral("The page asks")}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

// A page's alert while the report form is open: the newer form keeps the keyboard, and the
// report form gets it back once the alert is answered.
TEST_F(FormWindow, FormOpenedOverAnotherKeepsTheKeyboard) {
    // Opened first and declared first, so the alert above it is also destroyed first.
    ReportDialog report(window);
    report.open();
    auto* title = part<QLineEdit>(report, "shortTitle");
    ASSERT_TRUE(title->hasFocus());

    PageQuestionDialog alert(window, {PageQuestionKind::Alert, QStringLiteral("Saved"), {}});
    alert.open();
    auto* ok = part<QPushButton>(alert, "okButton");
    // Gives delayed focus changes time to run, so that the older form taking the keyboard back a
    // moment later would be noticed.
    QTest::qWait(50);
    EXPECT_TRUE(ok->hasFocus()) << "focus went to "
                                << (QApplication::focusWidget()
                                        ? QApplication::focusWidget()->objectName().toStdString()
                                        : "nothing");
    // An alert's only button is OK, so Tab has to come round to the same button and not step into
    // the report form beneath.
    QTest::keyClick(ok, Qt::Key_Tab);
    EXPECT_TRUE(ok->hasFocus()) << "Tab stays in the newer form";
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(title->hasFocus()) << "the report form has the keyboard again";
    EXPECT_TRUE(report.isVisible());
}

// The engine waits for the answer inside its call; the window goes on meanwhile.
TEST_F(FormWindow, AskingNowReturnsTheAnswerWhileTheWindowKeepsRunning) {
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] { ++ticks; });
    ticker.start(10);
    // Has to be scheduled beforehand, because askPageNow does not return until the form is
    // answered. The timer fires inside that call.
    QTimer::singleShot(300, &window, [&] {
        // askPageNow is not told which window to use. Finding the form among this window's
        // children shows that it was placed here.
        for (auto* form : window.findChildren<PageQuestionDialog*>()) {
            if (form->isVisible()) {
                QTest::keyClicks(part<QLineEdit>(*form, "pageAnswer"), "Friday");
                QTest::mouseClick(part<QPushButton>(*form, "okButton"), Qt::LeftButton);
            }
        }
    });
    const auto answer =
        askPageNow({PageQuestionKind::Prompt, QStringLiteral("Next call on?"), {}});
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->accepted);
    EXPECT_EQ(answer->text, "Friday");
    // A 10 ms timer can tick about 30 times in the 300 ms before the answer. Asking for more than
    // 10 leaves room for a slow machine.
    EXPECT_GT(ticks, 10) << "the event loop ran while the form was open";
    // Deferred deletion normally waits for control to return to an event loop, which does not
    // happen inside a test body. Sending those events by hand carries it out before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.findChildren<PageQuestionDialog*>().isEmpty()) << "the form is deleted";
}

} // namespace
} // namespace mivo

/*
 * Drives the report dialog with synthetic keys and mouse clicks, and checks both what the form
 * shows and what reaches the fixture's server. A test starts the state's report coroutine, usually
 * through openDialog(), works on the controls by object name, ends the form with a button, a key
 * or a click, and calls finishFlow(). That call waits for the form to vanish and then for the
 * coroutine to end, so requests and messages are complete before they are compared. The coroutine
 * is kept in the fixture, which lets teardown settle it when a test stops with the form still
 * open. Two parameterised suites vary the filled form and the way of dismissing it.
 */
#include "backend_fixture.h"
#include "checkbox_row.h"
#include "navigator_key.h"
#include "report_dialog.h"
#include "report_dialog_presenter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace mivo {
namespace {

using testing::BackendFixture;

// Drives the report dialog the way a user does, over a window of the size the shell opens.
class ReportDialogFlow : public BackendFixture {
public:
    void SetUp() override {
        BackendFixture::SetUp();
        snacks = std::make_unique<QSignalSpy>(state.get(), &DesktopCrmShellState::snackRequested);
        state->setReportDialogPresenter(presentReportDialog);
        token = "tok-1";
        window.resize(1280, 820);
        window.show();
        QApplication::setActiveWindow(&window);
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown(), which
        // therefore copes with no dialog and no flow.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The order matters: the form is rejected first, then the coroutine is awaited, and the base
    // fixture goes last, so that no flow is left running on the state while it is taken down.
    // Tests that end right after reopening the form rely on this.
    void TearDown() override {
        if (auto* open = dialog())
            open->reject();
        // Empty when nothing was opened or when finishFlow() has already awaited the coroutine.
        if (flow)
            testing::waitFor(std::move(*flow));
        BackendFixture::TearDown();
    }

    // The one open form, wherever it was opened.
    ReportDialog* dialog() const {
        // All widgets of the application are searched, not just the children of `window`, because
        // the form may be parented to another window's navigator root. A hidden form counts as
        // closed. With two visible forms a failure is recorded and the last one found is returned.
        ReportDialog* open = nullptr;
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* form = qobject_cast<ReportDialog*>(widget);
            if (form && form->isVisible()) {
                EXPECT_EQ(open, nullptr) << "two report dialogs are open";
                open = form;
            }
        }
        return open;
    }

    // Starts the flow and waits up to five seconds for the form. The result is null when it does
    // not appear, so tests wrap the call in ASSERT_TRUE before touching a field.
    ReportDialog* openDialog() {
        // emplace() replaces any earlier task, so a second opening within one test comes after
        // finishFlow().
        flow.emplace(state->openReportDialog());
        EXPECT_EQ(dialog(), nullptr) << "opened from the event loop, not from the caller";
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog() && dialog()->isVisible(); }, 5000));
        return dialog();
    }

    // Call it after the step that closes the form. The assertions return from this helper, not
    // from the test that called it.
    void finishFlow() {
        ASSERT_TRUE(flow);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() == nullptr; }, 5000))
            << "the dialog is still open";
        testing::waitFor(std::move(*flow));
        // A moved-from task still leaves the optional engaged; without the reset TearDown() would
        // await it a second time.
        flow.reset();
    }

    // Looks the form up anew on every call, so no pointer to a closed form is carried over into
    // the next opening. Both the object name and the type W have to match. A miss is recorded with
    // the name, and null is returned.
    template <typename W> W* field(const char* name) const {
        W* widget = dialog() ? dialog()->findChild<W*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Types at the cursor without clearing the field, so a second call adds to what the first one
    // left.
    void typeTitle(const QString& text) { QTest::keyClicks(field<QLineEdit>("shortTitle"), text); }
    // Line breaks as the Enter key, which starts a new line in the description.
    void typeDescription(const QString& text) {
        auto* description = field<QPlainTextEdit>("description");
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Enter goes between lines, not before the first: "\n  steps here \n" splits into an
            // empty line, the text and another empty line, and is typed as Enter, the text, Enter.
            if (i > 0)
                QTest::keyClick(description, Qt::Key_Return);
            QTest::keyClicks(description, lines[i]);
        }
    }
    void click(const char* buttonName) {
        QTest::mouseClick(field<QPushButton>(buttonName), Qt::LeftButton);
    }
    // Opens the list with a click and walks to the entry with the arrow keys.
    void chooseIssueType(int row) {
        auto* combo = field<QComboBox>("issueType");
        QTest::mouseClick(combo, Qt::LeftButton);
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 5000));
        // The sign gives the direction. A fresh form stands on "Other", row 6, so choosing row 1
        // gives -5 and five presses of Up, and choosing row 5 takes a single one.
        const int steps = row - combo->currentIndex();
        for (int step = 0; step < std::abs(steps); ++step) {
            QTest::keyClick(list, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
        }
        QTest::keyClick(list, Qt::Key_Return);
        // The popup has to be gone before the test goes on, or the following clicks and keys could
        // land in it instead of the form.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, 5000));
    }

    // Everything the user sees of the form, for comparing one opening with the next.
    void expectFreshForm() {
        auto* combo = field<QComboBox>("issueType");
        EXPECT_EQ(combo->currentText(), "Other");
        EXPECT_EQ(field<QLineEdit>("shortTitle")->text(), "");
        EXPECT_EQ(field<QLabel>("titleCounter")->text(), "0/180");
        EXPECT_EQ(field<QPlainTextEdit>("description")->toPlainText(), "");
        EXPECT_TRUE(field<CheckboxRow>("includeLogs")->isChecked());
    }

    // Empty for no request and also for more than one, so a doubled send fails the same assertion
    // as a missing one.
    std::optional<nlohmann::ordered_json> sentBody() const {
        const auto requests = server.requests();
        if (requests.size() != 1)
            return std::nullopt;
        return parseJsonText(requests[0].body);
    }

    QWidget window;
    // One entry per message the shell asked to show; the signal's first argument is the text.
    std::unique_ptr<QSignalSpy> snacks;
    // The report coroutine while it is under way; finishFlow() empties it.
    std::optional<QCoro::Task<>> flow;
};

TEST_F(ReportDialogFlow, OpensModallyOverTheWindowWithAFreshFormEachTime) {
    ASSERT_TRUE(openDialog());
    EXPECT_EQ(dialog()->windowTitle(), "Report Issue");
    EXPECT_EQ(dialog()->window(), &window) << "drawn inside the window, not as a window of its own";
    EXPECT_EQ(dialog()->geometry(), window.rect()) << "the darkened area covers the window";

    auto* combo = field<QComboBox>("issueType");
    QStringList labels, values;
    // The label is what the user reads and the item data is what gets sent: row 5 shows "Slow
    // App", and the SlowApp case below finds "slow_app" in the body.
    for (int row = 0; row < combo->count(); ++row) {
        labels << combo->itemText(row);
        values << combo->itemData(row).toString();
    }
    EXPECT_EQ(labels, QStringList({"Login", "Lead", "Task", "WhatsApp", "Attendance", "Slow App",
                                   "Other"}));
    EXPECT_EQ(values, QStringList({"login", "lead", "task", "whatsapp", "attendance", "slow_app",
                                   "other"}));
    EXPECT_EQ(combo->parentWidget()->width(), 560) << "the form's column";
    EXPECT_EQ(field<QLineEdit>("shortTitle")->placeholderText(),
              "Example: Lead page button not working");
    EXPECT_EQ(field<QPlainTextEdit>("description")->placeholderText(),
              "Issue detail likho. Recent app activity logs automatically attach honge.");
    expectFreshForm();

    // Changes each input that expectFreshForm() looks at, so a draft that survived the cancel
    // would show up in the second form.
    chooseIssueType(1);
    typeTitle(QStringLiteral("Half written"));
    typeDescription(QStringLiteral("draft"));
    QTest::mouseClick(field<CheckboxRow>("includeLogs"), Qt::LeftButton);
    click("cancelButton");
    finishFlow();

    ASSERT_TRUE(openDialog());
    expectFreshForm();
}

TEST_F(ReportDialogFlow, CoversTheRootNavigatorRatherThanTheActiveWindow) {
    QWidget shellWindow;
    shellWindow.setGeometry(40, 30, 1024, 700);
    // The root belongs to a second window whose size differs from the fixture's, so the geometry
    // check below tells the two apart.
    auto* root = new QWidget(&shellWindow);
    root->setGeometry(shellWindow.rect());
    shellWindow.show();
    navigatorKey().attach(root);
    ASSERT_TRUE(openDialog());
    EXPECT_EQ(dialog()->parentWidget(), root);
    EXPECT_EQ(dialog()->window(), &shellWindow);
    EXPECT_EQ(dialog()->geometry(), root->rect());
    click("cancelButton");
    finishFlow();
    // The key is reached through a free function and outlives this test, so it lets go of the root
    // before shellWindow destroys it.
    navigatorKey().attach(nullptr);
}

// One filled form and what its request must hold: `fill` works the open dialog before Send is
// clicked, `check` gets the parsed body. The name becomes part of the test's name, so it has to be
// unique and made of letters, digits or underscores.
struct SendCase {
    const char* name;
    std::function<void(ReportDialogFlow&)> fill;
    std::function<void(const nlohmann::ordered_json&)> check;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of SendCase.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const SendCase& row, std::ostream* out) {
    *out << row.name;
}

// The fixture is already a GoogleTest class, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ReportDialogSend : public ReportDialogFlow, public ::testing::WithParamInterface<SendCase> {};

TEST_P(ReportDialogSend, SendsWhatTheUserConfirmed) {
    ASSERT_TRUE(openDialog());
    GetParam().fill(*this);
    click("sendButton");
    // Awaits the whole flow, so the request and the outcome's message are both in before they are
    // checked.
    finishFlow();
    EXPECT_EQ(dialog(), nullptr);
    const auto body = sentBody();
    ASSERT_TRUE(body) << "one report with a JSON body";
    GetParam().check(*body);
    EXPECT_EQ(snacks->count(), 1) << "the outcome's message";
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ReportDialogSend,
    ::testing::Values(SendCase{"TrimmedTitleAndDescription",
                               [](ReportDialogFlow& t) {
                                   // Trimming affects the ends alone: the two spaces inside the
                                   // title must reach the server.
                                   t.typeTitle(QStringLiteral("  Lead page  broken  "));
                                   t.typeDescription(QStringLiteral("\n  steps here \n"));
                               },
                               [](const nlohmann::ordered_json& body) {
                                   EXPECT_EQ(body["issue_type"], "other");
                                   EXPECT_EQ(body["title"], "Lead page  broken");
                                   EXPECT_EQ(body["description"], "steps here");
                                   EXPECT_FALSE(body["activity_logs"].empty())
                                       << "logs are included at first";
                               }},
                      SendCase{"IncludeLogsUnticked",
                               [](ReportDialogFlow& t) {
                                   t.typeTitle(QStringLiteral("No logs"));
                                   // Clicks the row's smaller text instead of the box, so the case
                                   // also shows that the label is part of the clickable row.
                                   QTest::mouseClick(t.dialog()->findChild<QLabel*>(
                                                         QStringLiteral("rowSubtitle")),
                                                     Qt::LeftButton);
                               },
                               [](const nlohmann::ordered_json& body) {
                                   // The key stays in the body with an empty array; a missing or
                                   // null value would not compare equal.
                                   EXPECT_EQ(body["activity_logs"],
                                             nlohmann::ordered_json::array());
                                   EXPECT_EQ(body["description"], "")
                                       << "nothing typed is empty text";
                               }},
                      SendCase{"SlowApp",
                               [](ReportDialogFlow& t) {
                                   t.chooseIssueType(5);
                                   t.typeTitle(QStringLiteral("Slow"));
                               },
                               [](const nlohmann::ordered_json& body) {
                                   EXPECT_EQ(body["issue_type"], "slow_app");
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportDialogFlow, BlankTitleIsRefusedAndTheFormStays) {
    ASSERT_TRUE(openDialog());
    typeTitle(QStringLiteral("   "));
    typeDescription(QStringLiteral("what happened"));
    click("sendButton");
    // Gives the event loop time to close the form or send a request, so that the checks below
    // would notice either.
    QTest::qWait(50);

    ASSERT_EQ(snacks->count(), 1);
    EXPECT_EQ(snacks->at(0).at(0).toString(), "Short title required hai.");
    ASSERT_TRUE(dialog() && dialog()->isVisible());
    EXPECT_EQ(field<QLineEdit>("shortTitle")->text(), "   ");
    EXPECT_EQ(field<QPlainTextEdit>("description")->toPlainText(), "what happened");
    EXPECT_EQ(server.requestCount(), 0u);

    // Typed after the three blanks still in the field, making "   x", which is trimmed to "x". The
    // refused form is still on the flow that openDialog() started, so no second opening is needed.
    typeTitle(QStringLiteral("x"));
    click("sendButton");
    finishFlow();
    const auto body = sentBody();
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["title"], "x");
    EXPECT_EQ((*body)["description"], "what happened");
}

// Found by object name alone, a form could read anything; these are the words a person reads.
TEST_F(ReportDialogFlow, ShowsTheWordsAPersonReads) {
    ASSERT_TRUE(openDialog());
    QStringList labels;
    for (const QLabel* label : dialog()->findChildren<QLabel*>()) {
        // Leaves out labels hidden within the form, so a text that exists but is not shown does
        // not satisfy the check.
        if (label->isVisibleTo(dialog()))
            labels << label->text();
    }
    for (const char* text :
         {"Report Issue", "Issue Type", "Short Title", "Description",
          "Include recent activity logs",
          "Last clicks, navigation, page errors aur app version attach hoga."}) {
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    }
    QStringList buttons;
    for (const QPushButton* button : dialog()->findChildren<QPushButton*>()) {
        buttons << button->text();
    }
    // Compares the complete list, so an additional push button or a changed order of creation
    // fails too.
    EXPECT_EQ(buttons, QStringList({"Cancel", "Send to Admin"}));
    EXPECT_EQ(field<QPushButton>("cancelButton")->text(), "Cancel");
    EXPECT_EQ(field<QPushButton>("sendButton")->text(), "Send to Admin");
}

// Regression: two presses of "Report Issue" that reached a busy UI thread in one batch
// stacked two dialogs.
TEST_F(ReportDialogFlow, TwoPressesInOneBatchOpenOneDialog) {
    // Both calls are made before the event loop runs again. openDialog() would not do here, since
    // it runs the loop while waiting for the form.
    flow.emplace(state->openReportDialog());
    QCoro::Task<> second = state->openReportDialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() && dialog()->isVisible(); }, 5000));
    // A second form could appear a little later than the first; this leaves it time to do so
    // before the count.
    QTest::qWait(50);
    int open = 0;
    for (QWidget* widget : QApplication::allWidgets()) {
        open += qobject_cast<ReportDialog*>(widget) && widget->isVisible() ? 1 : 0;
    }
    EXPECT_EQ(open, 1);
    // The second call has to end while the first form is still open, without waiting for that
    // form's answer.
    testing::waitFor(std::move(second));
    click("cancelButton");
    finishFlow();

    ASSERT_TRUE(openDialog()) << "it opens again once closed";
}

TEST_F(ReportDialogFlow, TitleTakes180CharactersAndNoMore) {
    ASSERT_TRUE(openDialog());
    // One character over the limit: the last key is dropped, and the counter follows the text at
    // 180.
    typeTitle(QString(181, QLatin1Char('a')));
    EXPECT_EQ(field<QLineEdit>("shortTitle")->text().size(), 180);
    EXPECT_EQ(field<QLabel>("titleCounter")->text(), "180/180");
}

enum class Dismissal { Cancel, Escape, ClickOutside };

class ReportDialogDismiss : public ReportDialogFlow,
                            public ::testing::WithParamInterface<Dismissal> {};

// Takes the records before opening and compares them at the end, so the dismissed form must leave
// no trace there, on the server or in the messages.
TEST_P(ReportDialogDismiss, SendsShowsAndRecordsNothing) {
    const auto before = records();
    ASSERT_TRUE(openDialog());
    // With a title filled in, a mistaken send would not be held back by the check for a blank
    // title.
    typeTitle(QStringLiteral("Would be sent"));
    switch (GetParam()) {
    case Dismissal::Cancel:
        click("cancelButton");
        break;
    case Dismissal::Escape:
        QTest::keyClick(dialog(), Qt::Key_Escape);
        break;
    case Dismissal::ClickOutside: {
        auto* card = field<QWidget>("reportCard");
        // The event goes to the dialog itself with a position 8 pixels inside the card, so the
        // dialog has to tell card from surroundings by the coordinates.
        QTest::mouseClick(dialog(), Qt::LeftButton, {}, card->geometry().topLeft() + QPoint(8, 8));
        ASSERT_TRUE(dialog() && dialog()->isVisible()) << "a click on the card keeps it open";
        // Regression: the second click of a double click on "Report Issue" closed the form.
        QTest::mouseClick(dialog(), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(dialog() && dialog()->isVisible()) << "closed by the opening double click";
        // Waits out the system's double click time with 50 ms to spare, after which the same click
        // at the same point counts as one of its own and closes the form.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(dialog(), Qt::LeftButton, {}, QPoint(5, 5));
        break;
    }
    }
    finishFlow();
    EXPECT_EQ(dialog(), nullptr);
    // Leaves time for a late request or message to arrive before asserting that there was none.
    QTest::qWait(50);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(snacks->count(), 0);
    EXPECT_EQ(records(), before);
}

INSTANTIATE_TEST_SUITE_P(Ways, ReportDialogDismiss,
                         ::testing::Values(Dismissal::Cancel, Dismissal::Escape,
                                           Dismissal::ClickOutside),
                         [](const auto& info) {
                             switch (info.param) {
                             case Dismissal::Cancel:
                                 return "Cancel";
                             case Dismissal::Escape:
                                 return "Escape";
                             case Dismissal::ClickOutside:
                                 return "ClickOutside";
                             }
                             // The switch covers every enumerator, but the lambda still needs a
                             // return on the path after it.
                             return "";
                         });

} // namespace
} // namespace mivo

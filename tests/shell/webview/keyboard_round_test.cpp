// Tab between the header and the real page: the engine hands the keyboard back to the window
// when Tab leaves the page's first or last control.
#include "desktop_crm_shell.h"
#include "whole_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

namespace mivo::testing {
namespace {

// Checks that Tab and Shift+Tab carry the keyboard between the header's buttons and the controls
// inside the page. The focus has two levels here: QApplication::focusWidget() tells which widget
// has it, and activeElement() asks the page which of its elements does. The engine passes the
// focus on in its own time, so the tests poll for the result of a key instead of reading it once.
class KeyboardRound : public WholeWindowTest {
protected:
    KeyboardRound() : WholeWindowTest(QStringLiteral("/login")) {}

    void SetUp() override {
        WholeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        window->app().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window->app()));
    }

    QWidget* page() const { return window->view().focusProxy(); }
    // Takes the first button whose accessible name or visible text is `name`, and gives null when
    // there is none.
    QAbstractButton* button(const QString& name) const {
        for (auto* candidate : window->app().findChildren<QAbstractButton*>()) {
            if (candidate->accessibleName() == name || candidate->text() == name)
                return candidate;
        }
        return nullptr;
    }
    // A document keeps its activeElement after the keyboard has left it, so hasFocus() is asked
    // too; without the keyboard in the page the answer is an empty string.
    std::string activeElement() const {
        const auto id = window->evaluate(QStringLiteral(
            "document.hasFocus() && document.activeElement ? document.activeElement.id : ''"));
        return id.is_string() ? id.get<std::string>() : std::string();
    }
    // The page's own control `id` has the keyboard, as after the user clicked it.
    void focusInPage(const char* id) {
        // The widget comes first: until it has the keyboard, document.hasFocus() is false and
        // activeElement() would stay empty.
        window->view().setFocus();
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page(); }));
        // focus() gives undefined, so the trailing 0 lets the script end in a plain value.
        window->evaluate(QStringLiteral("document.getElementById('%1').focus(); 0")
                             .arg(QLatin1String(id)));
        ASSERT_TRUE(waitUntil([&] { return activeElement() == id; }));
    }
};

TEST_F(KeyboardRound, TabFromTheHeaderEntersThePageAtItsFirstControl) {
    button(QStringLiteral("Report Issue"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page(); }));
    EXPECT_TRUE(waitUntil([&] { return activeElement() == "user"; })) << activeElement();
}

TEST_F(KeyboardRound, ShiftTabFromThePagesFirstControlGoesBackToTheHeader) {
    focusInPage("user");
    QTest::keyClick(page(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(waitUntil(
        [&] { return QApplication::focusWidget() == button(QStringLiteral("Report Issue")); }));
}

TEST_F(KeyboardRound, TabFromThePagesLastControlComesRoundToTheHeader) {
    // Forward from the last control the round begins again at "Open CRM", whereas Shift+Tab from
    // the first control ends at "Report Issue".
    focusInPage("sign-in");
    QTest::keyClick(page(), Qt::Key_Tab);
    EXPECT_TRUE(waitUntil(
        [&] { return QApplication::focusWidget() == button(QStringLiteral("Open CRM")); }));
}

} // namespace
} // namespace mivo::testing

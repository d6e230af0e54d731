// The keys and mouse buttons of a browser window, pressed on the real web view.
#include "web_view_fixture.h"

#include "desktop_crm_shell.h"
#include "find_bar.h"
#include "zoom_indicator.h"
#include "zoom_memory.h"
#include "zoom_steps.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>

namespace mivo::testing {
namespace {

// Presses browser keys and mouse buttons on a real web view and checks what they do to reloading,
// history, zoom, printing and the find bar. open loads a page and waits until the view's inner
// widget has the keyboard; press then types into the focused widget, so a test has to open a page
// or set the focus first. Effects inside the program are read straight after the key, while those
// that pass through the engine or the page are polled with waitUntil. The plain tests among them
// check the zoom steps, the stored zoom and the find bar's result text without a view.
class PageKeys : public WebViewTest {
protected:
    void SetUp() override {
        WebViewTest::SetUp();
        if (HasFatalFailure())
            return;
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }

    void open(const QString& path) {
        testing::waitFor(view->loadRequest(server->url(path)));
        ASSERT_TRUE(waitForReadyAt(path)) << state->statusText().toStdString();
        view->setFocus();
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == view->focusProxy(); }));
    }

    // A key as the keyboard gives it, to whatever has the keyboard focus.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    // Ctrl+P, and the print dialog it opens over the view.
    QPrintDialog* printDialog() {
        press(Qt::Key_P, Qt::ControlModifier);
        QPrintDialog* dialog = nullptr;
        const bool shown = waitUntil([&] {
            // Looked up afresh on each round, as the dialog may not exist yet on the first. On a
            // time-out the result is null, which callers have to check.
            dialog = view->findChild<QPrintDialog*>();
            return dialog && dialog->isVisible();
        });
        return shown ? dialog : nullptr;
    }

    // A script's round trip through the page: true once its answer is back.
    bool pageAnswers(int timeoutMs = 15000) {
        // Shared, so that an answer after the time-out writes into nothing that is gone.
        const auto answered = std::make_shared<bool>(false);
        view->page()->runJavaScript(QStringLiteral("0"),
                                    [answered](const QVariant&) { *answered = true; });
        return waitUntil([&] { return *answered; }, timeoutMs);
    }

    QString pagePath() const { return view->currentPageUrl().path(); }
    // Chromium multiplies this value by the page's zoom, so it shows that the zoom reached the
    // page and not just the view's setting.
    double devicePixelRatio() { return evaluate("window.devicePixelRatio").get<double>(); }
    ZoomIndicator* zoomIndicator() const { return view->findChild<ZoomIndicator*>(); }
    FindBar* findBar() const { return view->findChild<FindBar*>(); }
};

struct RefreshKey {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // "Refresh" shows "Refreshing..."; a reload past the cache goes straight to loading.
    bool asRefreshButton;
    // The Cache-Control header the server should receive: max-age=0 asks for cached copies to be
    // checked again, no-cache for the cache to be passed by.
    const char* cacheControl;
};

// GoogleTest finds this by its name and argument; without it a failure would print the row as raw
// bytes.
void PrintTo(const RefreshKey& row, std::ostream* out) {
    *out << row.name;
}

class RefreshKeys : public PageKeys, public ::testing::WithParamInterface<RefreshKey> {};

TEST_P(RefreshKeys, ReloadThePageAsRefreshOrPastTheCache) {
    const auto& row = GetParam();
    open("/public/request-headers");
    QStringList statuses;
    // Collected from the signal, since "Refreshing..." may come and go between two polls.
    QObject::connect(state.get(), &DesktopCrmShellState::stateChanged, view.get(),
                     [&] { statuses << state->statusText(); });
    const auto startsBefore = recordsOfType("navigation_start").size();

    press(row.key, row.modifiers);
    // The new start is awaited first. The page is still ready from open, so waitForReadyAt could
    // otherwise return before the reload had begun.
    ASSERT_TRUE(waitUntil([&] { return recordsOfType("navigation_start").size() > startsBefore; }));
    ASSERT_TRUE(waitForReadyAt("/public/request-headers"));
    EXPECT_EQ(statuses.contains("Refreshing..."), row.asRefreshButton)
        << statuses.join(" | ").toStdString();
    EXPECT_EQ(recordsOfType("navigation_start").back()["url"],
              server->url("/public/request-headers").toString().toStdString());
    EXPECT_EQ(evaluate("document.getElementById('cache-control').textContent"), row.cacheControl);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RefreshKeys,
    ::testing::Values(RefreshKey{"F5", Qt::Key_F5, Qt::NoModifier, true, "max-age=0"},
                      RefreshKey{"CtrlR", Qt::Key_R, Qt::ControlModifier, true, "max-age=0"},
                      RefreshKey{"CtrlShiftR", Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier,
                                 false, "no-cache"},
                      RefreshKey{"ShiftF5", Qt::Key_F5, Qt::ShiftModifier, false, "no-cache"}),
    [](const auto& info) { return std::string(info.param.name); });

// Fault guarded against: keys bound to the page's own widget did nothing once a click on a
// header button had taken the keyboard there.
TEST_F(PageKeys, KeysWorkAnywhereOnTheScreenButNotUnderAFormLaidOverIt) {
    // Declared before handBack, so it is destroyed after it. The view is thus released from the
    // fixture's pointer before the window deletes its children, even when an assertion ends the
    // test early; the other way round it would be deleted twice.
    QWidget window;
    window.resize(1200, 900);
    auto* screen = new DesktopCrmShell(*state, view.get(), &window);
    screen->resize(window.size());
    // A child of the window beside the screen, not inside it, so keys typed here come from outside
    // the screen's own widgets.
    auto* form = new QLineEdit(&window);
    // The window owns the view from here on.
    const std::unique_ptr<void, std::function<void(void*)>> handBack(
        this, [this](void*) { (void)view.release(); });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    open("/public/request-headers");
    const auto starts = [&] { return recordsOfType("navigation_start").size(); };

    auto* headerButton = screen->findChild<QAbstractButton*>();
    ASSERT_NE(headerButton, nullptr);
    headerButton->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == headerButton; }));
    const auto before = starts();
    press(Qt::Key_F5);
    EXPECT_TRUE(waitUntil([&] { return starts() > before; }))
        << "F5 on a header button did nothing";
    ASSERT_TRUE(waitForReadyAt("/public/request-headers"));

    form->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == form; }));
    // Counted anew, because the F5 on the header button has added a start.
    const auto underForm = starts();
    press(Qt::Key_F5);
    press(Qt::Key_F, Qt::ControlModifier);
    // Keys are handled as they are pressed, and the engine reports a reload they asked for
    // before it answers a script sent after them.
    ASSERT_TRUE(pageAnswers()) << "the page never answered";
    EXPECT_EQ(starts(), underForm) << "F5 in the form reloaded the page underneath";
    EXPECT_FALSE(findBar()->isVisible()) << "Ctrl+F in the form opened the find bar underneath";
}

TEST_F(PageKeys, AltArrowsGoBackAndForwardInHistory) {
    // With the login page the fixture opened first, the history is login, find-text,
    // notifications. Two steps back reach the login page and one forward returns to find-text.
    open("/public/find-text");
    open("/public/notifications");
    press(Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(waitForReadyAt("/public/find-text")) << pagePath().toStdString();
    press(Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(waitForReadyAt("/login")) << pagePath().toStdString();
    press(Qt::Key_Right, Qt::AltModifier);
    EXPECT_TRUE(waitForReadyAt("/public/find-text")) << pagePath().toStdString();
}

// Fault guarded against: the engine also acting on the button, going two pages per click.
TEST_F(PageKeys, MouseBackAndForwardButtonsGoOnePageEach) {
    open("/public/find-text");
    open("/public/notifications");
    QTest::mouseClick(view->focusProxy(), Qt::BackButton, {}, QPoint(300, 300));
    ASSERT_TRUE(waitForReadyAt("/public/find-text")) << pagePath().toStdString();
    // The one step back has been recorded by now, so any start beyond this count is a second one.
    const auto startsAtReady = recordsOfType("navigation_start").size();
    // A later click reaches the page after the button's press and release, so whatever the
    // engine does with them has begun by the time the field has the focus.
    click("#notes");
    ASSERT_TRUE(waitUntil([&] { return evaluate("document.activeElement.id") == "notes"; }));
    EXPECT_EQ(recordsOfType("navigation_start").size(), startsAtReady) << "a second go began";
    EXPECT_EQ(pagePath().toStdString(), "/public/find-text");
    // One step forward reaches notifications only if the click before went back a single page;
    // after two it would end at find-text.
    QTest::mouseClick(view->focusProxy(), Qt::ForwardButton, {}, QPoint(300, 300));
    EXPECT_TRUE(waitForReadyAt("/public/notifications")) << pagePath().toStdString();
}

TEST(ZoomSteps, FollowChromiumsLevelsAndStopAtTheEnds) {
    struct Row {
        double from;
        double in;
        double out;
    };
    // Each row holds a level, the next one in and the next one out. At the ends a step stays put,
    // as 5.0 does going in. A level between steps goes to its neighbour, 1.05 to 1.1 or 1.0, and
    // one below the range, 0.2, comes to 0.25 in both directions.
    const Row rows[] = {
        {1.0, 1.1, 0.9},      {0.25, 1.0 / 3, 0.25}, {5.0, 5.0, 4.0},
        {1.0 / 3, 0.5, 0.25}, {1.05, 1.1, 1.0},      {0.2, 0.25, 0.25},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.from);
        EXPECT_DOUBLE_EQ(zoomInFrom(row.from), row.in);
        EXPECT_DOUBLE_EQ(zoomOutFrom(row.from), row.out);
    }
    // Percentages are rounded to the nearest whole: 33.3 gives 33 and 66.7 gives 67.
    EXPECT_EQ(zoomPercent(1.0 / 3), 33);
    EXPECT_EQ(zoomPercent(2.0 / 3), 67);
    EXPECT_EQ(zoomPercent(1.25), 125);
}

TEST(ZoomMemory, KeepsOnlyChromiumsSteps) {
    struct Row {
        const char* text;
        std::optional<double> kept;
    };
    const Row rows[] = {
        {R"({"version":1,"factor":1.25})", 1.25},
        // The engine's rounding of a third is still the step.
        {R"({"version":1,"factor":0.3333})", 1.0 / 3},
        {R"({"version":1,"factor":5})", 5.0},
        {R"({"version":1,"factor":0.25})", 0.25},
        // Damaged or not a step: ignored, the page keeps its own level.
        {R"({"version":1,"factor":1.2})", std::nullopt},
        {R"({"version":1,"factor":6})", std::nullopt},
        {R"({"version":1,"factor":0})", std::nullopt},
        {R"({"version":1,"factor":-1.25})", std::nullopt},
        {R"({"version":1,"factor":"1.25"})", std::nullopt},
        {R"({"version":2,"factor":1.25})", std::nullopt},
        {R"({"factor":1.25})", std::nullopt},
        {R"({"version":1,"factor":1.2)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Compared exactly, so 0.3333 has to come back as the step 1.0 / 3 itself and not as the
        // number in the text.
        EXPECT_EQ(parseZoom(row.text), row.kept);
    }
    // Each step has to survive being written and read again, including thirds, which have no exact
    // decimal form.
    for (const double step : kZoomSteps) {
        EXPECT_EQ(parseZoom(zoomText(step)), step);
    }
}

TEST(ZoomMemory, WrittenForTheUserAloneAndReadAtTheNextStart) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // A folder that does not exist yet: reading from it gives no zoom, and writing has to create
    // it.
    const std::filesystem::path folder = std::filesystem::path(root.path().toStdString()) / "Mivo";
    EXPECT_EQ(readZoom(folder), std::nullopt);
    ASSERT_TRUE(writeZoom(folder, 1.5));
    EXPECT_EQ(readZoom(folder), 1.5);
    // Masks out everything but the group's and others' rights to read and write; what is left has
    // to be empty.
    EXPECT_EQ(QFile::permissions(QString::fromStdString((folder / kZoomFileName).string())) &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                   QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST_F(PageKeys, CtrlPlusMinusAndZeroZoomInStepsAndShowTheLevel) {
    open("/public/find-text");
    // On many keyboards plus is Shift on the equals key, so Ctrl with the bare key has to zoom in
    // as well.
    press(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->page()->zoomFactor(), 1.1);
    ASSERT_TRUE(zoomIndicator()->isVisible());
    EXPECT_EQ(zoomIndicator()->text().toStdString(), "110%");
    press(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_DOUBLE_EQ(view->page()->zoomFactor(), 1.25);
    // The engine applies the factor to the page in its own time, so the page is polled, with a
    // small margin for rounding.
    EXPECT_TRUE(waitUntil([&] { return std::abs(devicePixelRatio() - 1.25) < 0.01; }))
        << "the page is not drawn larger: " << devicePixelRatio();

    press(Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->page()->zoomFactor(), 1.0);
    EXPECT_EQ(zoomIndicator()->text().toStdString(), "100%");
    press(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->page()->zoomFactor(), 0.9);

    // More presses than there are steps down from 90%, so the last ones also show that the level
    // holds at the end.
    for (int i = 0; i < 20; ++i)
        press(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->page()->zoomFactor(), 0.25);
    EXPECT_EQ(zoomIndicator()->text().toStdString(), "25%");
    for (int i = 0; i < 20; ++i)
        press(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->page()->zoomFactor(), 5.0);
    EXPECT_EQ(zoomIndicator()->text().toStdString(), "500%");

    // The level has to vanish by itself, without another key.
    EXPECT_TRUE(waitUntil([&] { return !zoomIndicator()->isVisible(); }, 5000))
        << "the level stays on screen";
}

TEST_F(PageKeys, ZoomLastsAcrossPagesForTheRun) {
    open("/public/find-text");
    // Goes to 110% and then 125%, the level the second page has to open with.
    press(Qt::Key_Equal, Qt::ControlModifier);
    press(Qt::Key_Equal, Qt::ControlModifier);
    open("/public/notifications");
    EXPECT_DOUBLE_EQ(view->page()->zoomFactor(), 1.25);
    EXPECT_TRUE(waitUntil([&] { return std::abs(devicePixelRatio() - 1.25) < 0.01; }))
        << devicePixelRatio();
}

TEST_F(PageKeys, CtrlWheelZoomsByWholeNotches) {
    open("/public/find-text");
    const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWidget* target = view->focusProxy();
        const QPointF at(300, 300);
        // Qt counts a wheel's turn in eighths of a degree, so a usual notch of 15 degrees is 120.
        // The pixel distance is left empty, so only the angle can decide.
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    wheel(120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->page()->zoomFactor(), 1.1);
    EXPECT_EQ(zoomIndicator()->text().toStdString(), "110%");
    wheel(-60, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->page()->zoomFactor(), 1.1) << "half a notch is not a step";
    // The two halves add up: -60 and -60 make the -120 of a whole notch, which takes 110% back to
    // 100%.
    wheel(-60, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->page()->zoomFactor(), 1.0);
    wheel(-120, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(view->page()->zoomFactor(), 1.0) << "a plain wheel scrolls, never zooms";
}

TEST_F(PageKeys, CtrlPOpensThePrintDialog) {
    open("/public/find-text");
    QPrintDialog* dialog = printDialog();
    ASSERT_TRUE(dialog);
    // Closed again so that the dialog is not left open over the view when the test ends.
    dialog->reject();
}

// The dialog's printer reaches the engine and the page comes out, whichever way the window draws.
TEST_F(PageKeys, PrintingFromTheDialogWritesThePage) {
    open("/public/echo/printed");
    QPrintDialog* dialog = printDialog();
    ASSERT_TRUE(dialog);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.pdf"));
    // As a person does it: the dialog's own printer list and file field.
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    // The object names Qt gives these two fields inside its own print dialog on Linux.
    auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_TRUE(printers && fileName);
    // findText gives -1 when the entry is missing. The entry is matched by its English text, so
    // the dialog must not be translated here.
    const int toFile = printers->findText(QStringLiteral("Print to File (PDF)"));
    ASSERT_GE(toFile, 0);
    printers->setCurrentIndex(toFile);
    fileName->setText(path);
    // Set up before the dialog is accepted, so that the signal cannot be missed however soon it
    // comes.
    QSignalSpy finished(view.get(), &QWebEngineView::printFinished);
    dialog->accept();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 30000));
    // The signal's argument tells whether printing succeeded; its arrival alone only says that it
    // ended.
    EXPECT_TRUE(finished.first().first().toBool());
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // Every PDF file begins with these five characters.
    EXPECT_EQ(pdf.read(5), "%PDF-");
    EXPECT_GT(pdf.size(), 1000);
}

TEST_F(PageKeys, TypingInThePagesFieldsStillReachesThePage) {
    open("/public/find-text");
    click("#notes");
    ASSERT_TRUE(waitUntil([&] { return evaluate("document.activeElement.id") == "notes"; }));
    // The characters of the shortcuts, typed without Ctrl: they have to land in the field and
    // neither reload, zoom nor open the find bar.
    QTest::keyClicks(QApplication::focusWidget(), "r5+-0 F");
    ASSERT_TRUE(waitUntil([&] {
        return evaluate("document.getElementById('notes').value") == "r5+-0 F";
    })) << evaluate("document.getElementById('notes').value").dump();
    press(Qt::Key_A, Qt::ControlModifier);
    // Replaces the whole text only if Ctrl+A reached the field; otherwise the value would be
    // "r5+-0 Fx".
    QTest::keyClicks(QApplication::focusWidget(), "x");
    EXPECT_TRUE(waitUntil([&] {
        return evaluate("document.getElementById('notes').value") == "x";
    })) << "Ctrl+A did not select the field's text: "
        << evaluate("document.getElementById('notes').value").dump();
    EXPECT_DOUBLE_EQ(view->page()->zoomFactor(), 1.0);
    EXPECT_EQ(pagePath().toStdString(), "/public/find-text");
}

// The active match, in the colour Chromium draws it.
int activeMatchPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A range instead of one exact colour, since smoothed edges blend with their
            // surroundings: (255, 150, 50) counts, while white and pure yellow fail on their green
            // of 255.
            if (c.red() > 240 && std::abs(c.green() - 150) < 20 && c.blue() < 80)
                ++count;
        }
    }
    return count;
}

TEST_F(PageKeys, FindBarSearchesAsYouTypeStepsThroughMatchesAndClears) {
    open("/public/find-text");
    press(Qt::Key_F, Qt::ControlModifier);
    FindBar* bar = findBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->isAncestorOf(QApplication::focusWidget())) << "the keyboard is not in the bar";
    const QRect placed = bar->geometry();
    EXPECT_LT(placed.top(), 40);
    EXPECT_GT(placed.right(), view->width() - 40) << "not at the top right";
    // The page listens for Ctrl+F as well, and its text would change if the key had got through to
    // it.
    EXPECT_EQ(evaluate("document.getElementById('page-find').textContent"), "not pressed")
        << "the page's own Ctrl+F ran too";

    QTest::keyClicks(QApplication::focusWidget(), "follow-up");
    // The count appears without Return, so the search runs while typing.
    ASSERT_TRUE(waitUntil([&] { return bar->resultText() == "1/12"; }))
        << bar->resultText().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return bar->resultText() == "2/12"; }))
        << bar->resultText().toStdString();
    press(Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_TRUE(waitUntil([&] { return bar->resultText() == "1/12"; }));
    // Back from the first match goes round to the last, from 1/12 to 12/12.
    press(Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_TRUE(waitUntil([&] { return bar->resultText() == "12/12"; }))
        << "Shift+Enter does not go round to the last match: " << bar->resultText().toStdString();
    EXPECT_TRUE(waitUntil([&] { return evaluate("window.scrollY").get<double>() > 0; }))
        << "the last match, far down the page, was not scrolled to";
    ASSERT_TRUE(waitUntil([&] { return activeMatchPixels(view->grab().toImage()) > 0; }))
        << "no highlighted match on screen";

    // The field now holds "follow-upzz", which the page does not contain; two backspaces below
    // bring the old text back.
    QTest::keyClicks(QApplication::focusWidget(), "zz");
    ASSERT_TRUE(waitUntil([&] { return bar->resultText() == "No results"; }))
        << bar->resultText().toStdString();
    for (int i = 0; i < 2; ++i)
        press(Qt::Key_Backspace);
    // Only the total is checked, as which match becomes the active one after the text changes is
    // left open.
    ASSERT_TRUE(waitUntil([&] { return bar->resultText().endsWith("/12"); }));

    press(Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    // Clearing the highlight goes through the engine, so the picture is polled until no such pixel
    // is left.
    EXPECT_TRUE(waitUntil([&] { return activeMatchPixels(view->grab().toImage()) == 0; }))
        << "the highlight stays after Escape";
    EXPECT_EQ(QApplication::focusWidget(), view->focusProxy())
        << "the keyboard is not back in the page";

    press(Qt::Key_F, Qt::ControlModifier);
    // The last search comes back selected, so that typing replaces it.
    EXPECT_EQ(bar->findChild<QLineEdit*>()->selectedText().toStdString(), "follow-up")
        << "opening again does not offer the last search";
    // The old search also runs again by itself, with no key pressed in the bar.
    EXPECT_TRUE(waitUntil([&] { return bar->resultText().endsWith("/12"); }));
}

TEST(FindResultText, CountsOrNoResults) {
    EXPECT_EQ(findResultText(3, 12).toStdString(), "3/12");
    // No matches at all reads as words rather than "0/0".
    EXPECT_EQ(findResultText(0, 0).toStdString(), "No results");
}

} // namespace
} // namespace mivo::testing

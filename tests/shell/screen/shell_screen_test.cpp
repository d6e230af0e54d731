/*
 * Checks the main screen as the application root puts it together: header, status text, loading
 * bar, error panel and the page beneath them. The tests feed page events straight into the
 * controller or click buttons, then read the widgets back by object name. A fake web view records
 * loads and reloads once attachWebView() has handed it to the controller; after a button click
 * those calls are awaited, while the status text changes at once. The retry countdown is moved by
 * hand through the fake platform's ticker, so its delays take no real time.
 */
#include "crm_settings.h"
#include "header_icon_button.h"
#include "screen_fixture.h"
#include "shell_state_access.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QTest>

namespace mivo {
namespace {

using testing::ScreenFixture;

const WebRequest kMainPage{loginUrl(), true};

// Accepts the accessible name as well as the text, so a button that shows just an icon is found
// too. The search goes through all descendants and returns the first match, or null when there is
// none.
QAbstractButton* buttonNamed(QWidget& root, const QString& name) {
    for (auto* button : root.findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == name || button->text() == name) {
            return button;
        }
    }
    return nullptr;
}

// Whether the widget drawn at `point` of `area` belongs to `layer`.
bool layerOnTopAt(QWidget& area, QPoint point, const QWidget* layer) {
    // childAt() gives the innermost visible child at the point, often a label or button inside a
    // layer, so the search climbs through the parents until it meets the layer. A point with no
    // child on it gives false.
    for (QWidget* hit = area.childAt(point); hit; hit = hit->parentWidget()) {
        if (hit == layer) {
            return true;
        }
    }
    return false;
}

using Screen = ScreenFixture;

TEST_F(Screen, AtStartShowsStartingTheLoadingBarAndNoErrorPanel) {
    EXPECT_EQ(statusShown(), "Starting...");
    EXPECT_TRUE(progressBar()->isVisible());
    EXPECT_FALSE(errorView()->isVisible());
}

TEST_F(Screen, VersionLineReadsDesktopUntilTheVersionArrives) {
    // The fixture's window has already handled events and may know its version, so the first
    // drawing is checked on a fresh one. The platform is declared first and so outlives the
    // application that uses it.
    testing::FakePlatform slowStart;
    slowStart.version->answer = testing::kShippedVersion;
    MivoCrmDesktopApp fresh(slowStart.facilities(), {});
    auto* line = fresh.findChild<QLabel*>("versionLine");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), "Desktop App Desktop") << "the first drawing comes before the answer";
    // waitForVersion() watches the fixture's application, so the fresh one is awaited here. The
    // lambda's captures stay valid because waitFor() blocks within the same expression that holds
    // the temporary lambda.
    mivo::testing::waitFor([&]() -> QCoro::Task<> {
        while (!fresh.state().packageInfo())
            co_await testing::nextTurn();
    }());
    // The version and the build number of kShippedVersion, joined by a plus sign.
    EXPECT_EQ(line->text(), "Desktop App v1.0.32+33");
}

TEST_F(Screen, RootHasTheAppTitleThemeAndBuildsTheWebViewOnceForItsController) {
    EXPECT_EQ(app->windowTitle(), "Mivo CRM");
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xF3, 0xF6, 0xF2));
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), QColor(0x0A, 0x4D, 0x2F));
    EXPECT_EQ(webViewsMade, 1);
    // The page factory must receive the very controller that the application exposes, not a copy.
    EXPECT_EQ(factoryController, &state());
    EXPECT_EQ(app->shell().webView(), page.data());
    EXPECT_EQ(app->focusWidget(), page.data()) << "typing starts in the page, not in the header";
}

TEST_F(Screen, HeaderButtonsRunTheControllersActions) {
    attachWebView();
    state().handlePageError(kMainPage, "net::ERR_CONNECTION_RESET");

    QTest::mouseClick(buttonNamed(*app, "Open CRM"), Qt::LeftButton);
    EXPECT_EQ(statusShown(), "Opening CRM...");
    EXPECT_FALSE(errorView()->isVisible());
    // The status changes with the click, but the web view is called later from the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !webView.loadedUrls.empty(); }));
    EXPECT_EQ(webView.loadedUrls, std::vector<QUrl>{loginUrl()});

    // Raises the error panel again, so that Refresh too has one to clear.
    state().handlePageError(kMainPage, "net::ERR_CONNECTION_RESET");
    QTest::mouseClick(buttonNamed(*app, "Refresh"), Qt::LeftButton);
    EXPECT_EQ(statusShown(), "Refreshing...");
    EXPECT_FALSE(errorView()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return webView.reloads > 0; }));
    // The wait ends at the first reload; the exact count then catches a doubled one.
    EXPECT_EQ(webView.reloads, 1);
}

// No web view is attached here, so the clicks are judged by the status text alone.
TEST_F(Screen, HeaderButtonsWorkBeforeTheWebViewExistsAndWhileLoading) {
    QTest::mouseClick(buttonNamed(*app, "Refresh"), Qt::LeftButton);
    EXPECT_EQ(statusShown(), "Refreshing...");
    state().handleProgress(40);
    for (const char* name : {"Open CRM", "Refresh", "Report Issue"}) {
        ASSERT_TRUE(buttonNamed(*app, name)) << name;
        EXPECT_TRUE(buttonNamed(*app, name)->isEnabled()) << name;
    }
    QTest::mouseClick(buttonNamed(*app, "Open CRM"), Qt::LeftButton);
    EXPECT_EQ(statusShown(), "Opening CRM...");
}

// A load percentage and whether the bar should be visible at it.
struct ProgressCase {
    int percent;
    bool barShown;
};

class ScreenProgress : public ScreenFixture, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ScreenProgress, BarShowsWhileBelowAHundred) {
    // The case of 0 reports nothing and so checks the state the screen starts in.
    if (GetParam().percent > 0) {
        state().handleProgress(GetParam().percent);
    }
    EXPECT_EQ(progressBar()->isVisible(), GetParam().barShown);
    // A thin strip along the top of the content area, right under the header.
    EXPECT_EQ(progressBar()->height(), 3);
    EXPECT_EQ(progressBar()->width(), app->width());
    EXPECT_EQ(progressBar()->mapTo(app.get(), QPoint(0, 0)), QPoint(0, AppHeader::kHeight));
}

// 99 and 100 lie on either side of the point where the bar disappears.
INSTANTIATE_TEST_SUITE_P(Percents, ScreenProgress,
                         ::testing::Values(ProgressCase{0, true}, ProgressCase{99, true},
                                           ProgressCase{100, false}),
                         [](const auto& info) {
                             return "Percent" + std::to_string(info.param.percent);
                         });

TEST_F(Screen, ErrorPanelCoversThePageAndTheBarWithTheMessage) {
    // Puts the bar in the middle of a load, so there is something under the panel for it to cover.
    state().handleProgress(30);
    state().handlePageError(kMainPage, "net::ERR_NAME_NOT_RESOLVED");

    PageErrorView* panel = errorView();
    ASSERT_TRUE(panel->isVisible());
    QWidget* area = panel->parentWidget();
    EXPECT_EQ(panel->geometry(), area->rect());
    EXPECT_EQ(find<QLabel>("errorHeading")->text(), "CRM page open nahi ho paya");
    EXPECT_EQ(find<QLabel>("errorMessage")->text(), "net::ERR_NAME_NOT_RESOLVED");
    EXPECT_TRUE(layerOnTopAt(*area, area->rect().center(), panel));
    // One pixel below the top edge, within the 3 pixels that the loading bar takes up.
    EXPECT_TRUE(layerOnTopAt(*area, QPoint(area->width() / 2, 1), panel))
        << "the loading bar stays under the panel";
    EXPECT_TRUE(layerOnTopAt(*area, QPoint(5, area->height() - 5), panel));
    EXPECT_TRUE(find<QWidget>("errorCard")->width() == PageErrorView::kCardWidth);

    // A second error with no load in between must replace the text in the panel that is already
    // open.
    state().handleHttpError(kMainPage, 502);
    EXPECT_EQ(find<QLabel>("errorMessage")->text(), "Request failed with status 502.");
    EXPECT_EQ(statusShown(), "HTTP 502");

    // A new load hides the panel without deleting it, so the pointer taken above can still be
    // asked.
    state().handleLoadStarted(loginUrl());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(layerOnTopAt(*area, area->rect().center(), page));
}

TEST_F(Screen, TryAgainActsAsRefresh) {
    attachWebView();
    state().handleHttpError(kMainPage, 503);
    ASSERT_TRUE(errorView()->isVisible());
    EXPECT_EQ(find<QPushButton>("tryAgainButton")->text(), "Try Again");
    QTest::mouseClick(find<QPushButton>("tryAgainButton"), Qt::LeftButton);
    EXPECT_EQ(statusShown(), "Refreshing...");
    EXPECT_FALSE(state().lastError());
    EXPECT_FALSE(errorView()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return webView.reloads > 0; }));
    EXPECT_EQ(webView.reloads, 1);
    // Reloading keeps the current page; an entry here would mean the login address had been opened
    // instead.
    EXPECT_TRUE(webView.loadedUrls.empty());
}

TEST_F(Screen, PanelSaysWhenItTriesAgainAndTheNoteGoesWithIt) {
    attachWebView();
    state().handlePageError(kMainPage, "net::ERR_CONNECTION_REFUSED");
    QLabel* note = find<QLabel>("retryNote");
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), "Trying again in 5 s");
    // Three of the five seconds pass, so the note must read 2 while the error's own text stays as
    // it was.
    platform.ticker->tick(3);
    EXPECT_EQ(note->text(), "Trying again in 2 s");
    EXPECT_EQ(find<QLabel>("errorMessage")->text(), "net::ERR_CONNECTION_REFUSED");

    // The last two seconds end the countdown: the panel goes and the reload has been made by the
    // time tick() returns.
    platform.ticker->tick(2);
    EXPECT_FALSE(errorView()->isVisible());
    EXPECT_EQ(webView.reloads, 1);
    // Failing again straight after the automatic retry lengthens the delay from 5 to 15 seconds.
    state().handlePageError(kMainPage, "net::ERR_CONNECTION_REFUSED");
    EXPECT_EQ(note->text(), "Trying again in 15 s");
}

TEST_F(Screen, WebViewIsTheSameBottomLayerAfterManyRedraws) {
    page->field->setText("follow up with Mr. Sharma");
    QWidget* area = page->parentWidget();
    const int hidesBefore = page->hides;
    // Each round starts a load; multiples of 3 or 5 then bring up the panel, and multiples of 15
    // report both kinds of error. Progress runs from 0 to 99 and so stays below the value that
    // hides the bar. Round 199 is a multiple of neither, so the loop ends with the panel down.
    for (int round = 0; round < 200; ++round) {
        state().handleLoadStarted(std::nullopt);
        state().handleProgress(round % 100);
        if (round % 3 == 0) {
            state().handlePageError(kMainPage, "net::ERR_TIMED_OUT");
        }
        if (round % 5 == 0) {
            state().handleHttpError(kMainPage, 500 + round % 4);
        }
        QCoreApplication::processEvents();
    }
    // `page` is a QPointer and turns null if the widget was destroyed along the way.
    ASSERT_TRUE(page);
    EXPECT_EQ(app->shell().webView(), page.data());
    EXPECT_EQ(page->parentWidget(), area);
    // Qt keeps child widgets in stacking order, so the first direct child is the bottom layer.
    EXPECT_EQ(area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).first(), page.data())
        << "the web view stays the first, bottom layer";
    EXPECT_EQ(page->hides, hidesBefore) << "layers coming and going never hide the page";
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->field->text(), "follow up with Mr. Sharma");
    EXPECT_EQ(page->geometry(), area->rect());
}

TEST_F(Screen, RootDetachesTheScreenBeforeTearingItDown) {
    // Stays empty if the page is not destroyed at all, which keeps that failure apart from a page
    // destroyed while the screen was still attached.
    std::optional<bool> attachedWhenPageWent;
    // Fetched beforehand because app.reset() clears `app` before deleting the object, so state()
    // could not be called from the callback. The controller has to outlive the page, since the
    // callback still asks it.
    DesktopCrmShellState* controller = &state();
    page->onDestroyed = [&] { attachedWhenPageWent = testing::screenAttached(*controller); };
    app.reset();
    ASSERT_TRUE(attachedWhenPageWent);
    EXPECT_FALSE(*attachedWhenPageWent);
}

} // namespace
} // namespace mivo

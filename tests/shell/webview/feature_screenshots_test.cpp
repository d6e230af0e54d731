// Pictures of the find bar and the zoom level over a real CRM page, for the documentation,
// with checks that they show what they are meant to.
#include "desktop_crm_shell_state.h"
#include "web_view_fixture.h"

#include "desktop_crm_shell.h"
#include "find_bar.h"
#include "mivo_crm_desktop_app.h"
#include "screenshot_folder.h"
#include "web_engine_start.h"
#include "zoom_indicator.h"

#include <QApplication>
#include <QDir>

namespace mivo::testing {
namespace {

// Drives the complete application window over a real web view, brings it to a state worth showing,
// saves a grab of it as a PNG and checks colours and positions against the widgets. SetUp ends
// once the login page is ready; openFindText then moves to the page under test and gives it the
// keyboard, which press needs because it types into whichever widget has the focus. save returns
// the same image it wrote, so colourAt judges exactly what the picture shows.
class FeatureScreenshots : public WebViewTest {
protected:
    // The whole application root on the real web view; the fixture's own view is not made.
    void SetUp() override {
        ASSERT_TRUE(server && server->running()) << "the stand-in CRM server did not start";
        platform.version->answer =
            AppVersionInfo{"Mivo CRM Desktop", "MivoCRM", "1.0.32", "33", ""};
        app = std::make_unique<MivoCrmDesktopApp>(
            platform.facilities(), [](DesktopCrmShellState& controller) -> QWidget* {
                return new CrmWebView(controller, prepareWebEngine(std::nullopt),
                                      webViewUserAgent(controller.packageInfo()));
            });
        app->resize(1280, 820);
        app->show();
        app->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
        // The cast holds because the factory passed to the application above makes a CrmWebView
        // and nothing else.
        page = static_cast<CrmWebView*>(app->shell().webView());
        ASSERT_TRUE(readyAt("/login"));
    }

    // The fixture's own TearDown is not called, just as its SetUp is not. page points into the
    // application's widgets, so it must not be used once the application is gone.
    void TearDown() override { app.reset(); }

    // The status alone could still be the "Ready" of the page before, so the path has to match as
    // well.
    bool readyAt(const QString& path) {
        return waitUntil([&] {
            return app->state().statusText() == "Ready" &&
                   QUrl(app->state().currentUrl()).path() == path;
        });
    }

    void openFindText() {
        testing::waitFor(page->loadRequest(server->url("/public/find-text")));
        ASSERT_TRUE(readyAt("/public/find-text"));
        page->setFocus();
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->focusProxy(); }));
    }

    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    QImage save(const char* name) {
        // Keeps the event loop turning for a moment so that pending paints are in the grab.
        QTest::qWait(300);
        const QImage image = app->grab().toImage();
        const QDir folder = screenshotFolder();
        EXPECT_TRUE(folder.mkpath(QStringLiteral(".")));
        const QString path = folder.filePath(QString::fromLatin1(name) + ".png");
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
        // returning an image cannot do.
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        return image;
    }

    QColor colourAt(const QImage& image, const QWidget& widget, QPoint inside) const {
        const QPoint at = widget.mapTo(app.get(), inside);
        return image.pixelColor(at);
    }

    std::unique_ptr<MivoCrmDesktopApp> app;
    CrmWebView* page = nullptr;
};

TEST_F(FeatureScreenshots, FindBar) {
    openFindText();
    press(Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "follow-up");
    // Typing selects the first match, so two presses of Return move from 1/12 to 3/12.
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    FindBar* bar = app->findChild<FindBar*>();
    ASSERT_TRUE(waitUntil([&] { return bar->resultText() == "3/12"; }))
        << bar->resultText().toStdString();
    // The same picture every run: the engine's own scroll to the match ends where its timing
    // puts it, so the match is put in the middle, and the scroll has come to rest.
    testing::waitFor(page->evaluateScript("document.getElementById('note-3').scrollIntoView({block:"
                                          " 'center', behavior: 'instant'})"));
    // No scroll position is -1, so at least two readings 250 ms apart are needed. Readings of 0,
    // 840 and 840 end the wait at the third: the first fails the test for being above zero, the
    // second differs from the one before.
    double scrolled = -1;
    ASSERT_TRUE(waitUntil([&] {
        const double now = page->page()->scrollPosition().y();
        const bool resting = now > 0 && now == scrolled;
        scrolled = now;
        QTest::qWait(250);
        return resting;
    }));
    const QImage image = save("find-bar");
    EXPECT_EQ(colourAt(image, *bar, QPoint(bar->width() / 2, 3)), QColor(Qt::white))
        << "the bar is not drawn over the page";
    // The bar's corner in window coordinates. The window is 1280 wide from SetUp, so the left edge
    // has to lie beyond 640.
    const QRect onScreen(bar->mapTo(app.get(), QPoint()), bar->size());
    EXPECT_GT(onScreen.left(), 1280 / 2) << "not at the right";
    EXPECT_LT(onScreen.top(), 60 + 40) << "not at the top of the page";
}

TEST_F(FeatureScreenshots, ZoomLevel) {
    openFindText();
    // Two steps up from 100%: first 110%, then the 125% expected below.
    press(Qt::Key_Equal, Qt::ControlModifier);
    press(Qt::Key_Equal, Qt::ControlModifier);
    ZoomIndicator* indicator = page->findChild<ZoomIndicator*>();
    ASSERT_TRUE(indicator->isVisible());
    ASSERT_EQ(indicator->text().toStdString(), "125%");
    const QImage image = save("zoom-level");
    EXPECT_EQ(colourAt(image, *indicator, QPoint(4, indicator->height() / 2)),
              QColor(0x06, 0x3A, 0x1C))
        << "the level is not drawn over the page";
}

} // namespace
} // namespace mivo::testing

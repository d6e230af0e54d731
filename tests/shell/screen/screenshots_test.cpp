// Saves pictures of the main screen's states for the documentation, and checks the colours
// that the pictures are meant to show.

#include "app_theme.h"
#include "crm_settings.h"
#include "desktop_crm_shell_state.h"
#include "page_question_dialog.h"
#include "screen_fixture.h"
#include "screenshot_folder.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace mivo {
namespace {

using testing::ScreenFixture;

// A light page in the CRM's manner, standing in for the web content.
class MockCrmPage : public QWidget {
protected:
    // Draws everything from the widget's size with fixed colours, so tests can sample known
    // points. The side strip is 220 pixels wide and plain below its last item, which is where the
    // Ready test looks for it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(0xFA, 0xFB, 0xFA));
        painter.fillRect(QRect(0, 0, 220, height()), QColor(0xEE, 0xF3, 0xEF));
        const QColor line(0xD5, 0xDE, 0xD8);
        for (int row = 0; row < 6; ++row) {
            QPainterPath item;
            // Six items of 28 pixels, 44 apart; the last one ends at 32 + 5 * 44 + 28 = 280.
            item.addRoundedRect(QRectF(20, 32 + row * 44, 180, 28), 6, 6);
            painter.fillPath(item, row == 0 ? QColor(0xCF, 0xE7, 0xD8) : QColor(0xE3, 0xEA, 0xE5));
        }
        const int left = 252;
        painter.setPen(QColor(0x2E, 0x38, 0x32));
        painter.setFont(QFont(painter.font().family(), 16, QFont::Bold));
        painter.drawText(QPoint(left, 52), QStringLiteral("Leads"));
        painter.setPen(Qt::NoPen);
        // Takes off the left edge, the right margin of 32 and the two gaps of 16, then divides by
        // three. At a width of 1280 that is 964 / 3, or 321 whole pixels.
        const int cardWidth = (width() - left - 32 - 2 * 16) / 3;
        for (int card = 0; card < 3; ++card) {
            QPainterPath tile;
            tile.addRoundedRect(QRectF(left + card * (cardWidth + 16), 76, cardWidth, 96), 10, 10);
            painter.fillPath(tile, Qt::white);
            painter.strokePath(tile, QPen(line));
        }
        QPainterPath table;
        // The height leaves the same 32 pixels free below the table: 196 + (height - 228) ends at
        // height - 32.
        table.addRoundedRect(QRectF(left, 196, width() - left - 32, height() - 228), 10, 10);
        painter.fillPath(table, Qt::white);
        painter.strokePath(table, QPen(line));
        // Lines run every 48 pixels and stop short of the table's lower edge. At a height of 700
        // the table ends at 668 and the last line is row 9 at 628, since row 10 at 676 is past the
        // limit of 652.
        for (int row = 1; row * 48 + 196 < height() - 48; ++row) {
            painter.fillRect(QRect(left + 20, 196 + row * 48, width() - left - 72, 1), line);
            painter.fillRect(QRect(left + 20, 196 + row * 48 - 28, 160, 10),
                             QColor(0xE3, 0xEA, 0xE5));
        }
    }
};

class Screenshots : public ScreenFixture {
protected:
    // Replaces the base set-up without calling it, because the page factory differs. The inherited
    // `page`, `factoryController` and `webViewsMade` therefore keep their initial values, and
    // tests of this class cannot use them.
    void SetUp() override {
        platform.version->answer = testing::kShippedVersion;
        app = std::make_unique<MivoCrmDesktopApp>(
            platform.facilities(), [](DesktopCrmShellState&) { return new MockCrmPage(); });
        app->resize(1280, 820);
        app->show();
        // The version arrives after the window is shown; waiting for it keeps the pictures from
        // depending on how quickly it came.
        waitForVersion();
        attachWebView();
    }

    // Saves the window under the given name and returns the same image, so the checks look at
    // exactly what the documentation gets. Pending events are handled first, so that layout and
    // visibility changes are in the picture.
    QImage save(const char* name) {
        QCoreApplication::processEvents();
        // One moment of the loading bar's sweep, so the pictures come out the same every run.
        if (auto* sweep = progressBar()->findChild<QVariantAnimation*>()) {
            // Paused before the time is set, or the running animation could move on from 560 ms
            // before the grab.
            sweep->pause();
            sweep->setCurrentTime(560);
        }
        // Renders the window with its child widgets, dialogs drawn inside it included. The tests
        // read pixels at widget coordinates, which fits a device pixel ratio of 1; at another
        // ratio the size check in Loading would fail.
        const QImage image = app->grab().toImage();
        const QDir folder = testing::screenshotFolder();
        // Creates the folder itself along with missing parents, and succeeds when it already
        // exists.
        EXPECT_TRUE(folder.mkpath(QStringLiteral(".")));
        const QString path = folder.filePath(QString::fromLatin1(name) + ".png");
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        return image;
    }

    static QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }
};

// Written out as numbers, so a change of the header's colour has to be made here as well.
const QColor kHeader(0x06, 0x3A, 0x1C);

TEST_F(Screenshots, Loading) {
    state().handleLoadStarted(loginUrl());
    state().handleProgress(42);
    const QImage image = save("main-loading");
    EXPECT_EQ(image.size(), QSize(1280, 820));
    EXPECT_EQ(at(image, 640, 30), kHeader);
    EXPECT_EQ(statusShown(), "Loading 42%");
}

TEST_F(Screenshots, Ready) {
    state().handleLoadStarted(loginUrl());
    // Finishing a load is a coroutine; the status is read once it has run to its end.
    testing::waitFor(state().handleLoadFinished(loginUrl()));
    ASSERT_EQ(statusShown(), "Ready");
    const QImage image = save("main-ready");
    EXPECT_EQ(at(image, 640, 30), kHeader);
    EXPECT_EQ(at(image, 100, 700), QColor(0xEE, 0xF3, 0xEF)) << "the page shows, uncovered";
}

TEST_F(Screenshots, ErrorPanel) {
    state().handleLoadStarted(loginUrl());
    state().handlePageError(WebRequest{loginUrl(), true},
                            "net::ERR_CONNECTION_REFUSED: the CRM server did not answer.");
    const QImage image = save("main-error");
    EXPECT_EQ(at(image, 640, 30), kHeader);
    // The point lies beside the card. The mock page has 0xEE, 0xF3, 0xEF there, so the check tells
    // the panel from an uncovered page.
    EXPECT_EQ(at(image, 20, 400), QColor(0xF3, 0xF6, 0xF2)) << "the panel's page background";
    const QWidget* card = find<QWidget>("errorCard");
    // Taken 20 pixels in from the top right corner, inside the card's edge, and mapped to the
    // window because the image covers the whole window.
    const QPoint inside = card->mapTo(app.get(), QPoint(card->width() - 20, 20));
    EXPECT_EQ(at(image, inside.x(), inside.y()), QColor(Qt::white));
}

TEST_F(Screenshots, RetryPanel) {
    state().handleLoadStarted(loginUrl());
    state().handlePageError(WebRequest{loginUrl(), true}, "net::ERR_INTERNET_DISCONNECTED");
    // Uses up the first delay of 5 seconds without real waiting. The load and the failure that
    // follow count as the second in a row, for which the note announces 15 seconds.
    platform.ticker->tick(5);
    state().handleLoadStarted(loginUrl());
    state().handlePageError(WebRequest{loginUrl(), true}, "net::ERR_INTERNET_DISCONNECTED");
    ASSERT_EQ(find<QLabel>("retryNote")->text(), "Trying again in 15 s");
    const QImage image = save("main-retry");
    EXPECT_EQ(at(image, 20, 400), QColor(0xF3, 0xF6, 0xF2)) << "the panel's page background";
}

TEST_F(Screenshots, MessageBar) {
    state().handleLoadStarted(loginUrl());
    testing::waitFor(state().handleLoadFinished(loginUrl()));
    state().showSnack("Report sent to admin. Thank you!");
    const QImage image = save("main-message");
    EXPECT_NE(at(image, 640, 810), at(image, 640, 700)) << "the bar lies over the page's bottom";
}

// The page's questions in the window's own form: the card in the page's background over the
// darkened screen, the filled button in the header's green.
TEST_F(Screenshots, PageQuestions) {
    state().handleLoadStarted(loginUrl());
    testing::waitFor(state().handleLoadFinished(loginUrl()));
    // Each form comes with its picture's name and the object name of its filled button; for the
    // leave question that is the one for staying.
    const struct {
        const char* picture;
        PageQuestion question;
        const char* filled;
    } forms[] = {
        {"leave-question", {PageQuestionKind::Leave, {}, {}}, "stayButton"},
        {"page-prompt",
         {PageQuestionKind::Prompt, QStringLiteral("When should we call Rohan back?"),
          QStringLiteral("Monday 11:00")},
         "okButton"},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.picture);
        // The application window is the parent, so save(), which grabs that window, gets the
        // dialog in the picture too.
        PageQuestionDialog dialog(*app, form.question);
        // open() returns at once, whereas exec() would block here until the question was answered.
        dialog.open();
        const QImage image = save(form.picture);
        const QWidget* card = dialog.findChild<QWidget*>(QStringLiteral("pageQuestionCard"));
        ASSERT_NE(card, nullptr);
        const QPoint inside = card->mapTo(app.get(), QPoint(card->width() - 12, 12));
        EXPECT_EQ(at(image, inside.x(), inside.y()), colours::pageBackground);
        EXPECT_NE(at(image, 640, 30), kHeader) << "the header lies under the darkened area";
        const auto* button = dialog.findChild<QWidget*>(QLatin1String(form.filled));
        ASSERT_NE(button, nullptr);
        // Half way along the button but 4 pixels below its top edge, where the fill shows above
        // the letters.
        const QPoint fill = button->mapTo(app.get(), QPoint(button->width() / 2, 4));
        EXPECT_EQ(at(image, fill.x(), fill.y()), colours::header);
        // Closes this question before the next one is opened, so the second picture holds one
        // form.
        dialog.reject();
    }
}

} // namespace
} // namespace mivo

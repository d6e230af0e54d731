// The screen at a display scaling of 1, 1.25, 1.5 or 2 (QT_SCALE_FACTOR, or an X screen of
// high DPI), one scale per run: laid out in logical pixels as at 1, nothing cut off, icons and
// logo drawn at the screen's own pixels, the page scaled with it. Pictures of each scale go to
// the screenshot folder.
#include "drawn_pixels.h"
#include "find_bar.h"
#include "header_icon_button.h"
#include "logo_tile.h"
#include "report_dialog.h"
#include "screenshot_folder.h"
#include "snack_bar.h"
#include "whole_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cmath>

namespace mivo::testing {
namespace {

constexpr char kMessage[] = "Issue report admin ko send ho gayi.";

class ScaledScreen : public WholeWindowTest {
protected:
    ScaledScreen() : WholeWindowTest(QStringLiteral("/public/find-text")) {}

    qreal scale() const { return window->app().devicePixelRatioF(); }
    QWidget& app() const { return window->app(); }
    template <typename T> T* find(const char* name) const {
        return app().findChild<T*>(QString::fromLatin1(name));
    }
    QRect rectIn(const QWidget& widget, const QWidget& ancestor) const {
        return QRect(widget.mapTo(&ancestor, QPoint(0, 0)), widget.size());
    }

    // Find bar with a search, a message at the bottom, over the page.
    void showOverlays() {
        FindBar* bar = app().findChild<FindBar*>();
        bar->open();
        QTest::keyClicks(bar->findChild<QLineEdit*>(QStringLiteral("findField")),
                         QStringLiteral("follow-up"));
        ASSERT_TRUE(waitUntil([&] { return bar->resultText() == "1/12"; }))
            << bar->resultText().toStdString();
        window->state().showSnack(QString::fromLatin1(kMessage));
        ASSERT_TRUE(waitUntil([&] { return find<SnackBar>("snackBar"); }));
    }

    ReportDialog* openReportForm() {
        window->state().openReportDialog();
        ReportDialog* form = nullptr;
        waitUntil([&] {
            form = find<ReportDialog>("reportDialog");
            return form && form->isVisible();
        });
        return form;
    }

    // Every shown widget under `area` lies inside its parent and has at least the room it
    // asks for; one-line texts fit whole.
    void expectNothingCutOff(QWidget& area) {
        for (QWidget* widget : area.findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->isWindow()) {
                continue;
            }
            SCOPED_TRACE(widget->metaObject()->className() + std::string(" ") +
                         widget->objectName().toStdString() + " " +
                         widget->accessibleName().toStdString());
            const QWidget* parent = widget->parentWidget();
            EXPECT_TRUE(parent->rect().contains(widget->geometry()))
                << "sticks out of its parent";
            if (qobject_cast<QLineEdit*>(widget)) {
                // Styled line edits get two pixels less than they hint at every scale, 1
                // included; what counts is that a line of text fits with its frame.
                EXPECT_GE(widget->height(), widget->fontMetrics().height() + 4);
                continue;
            }
            const QSize least = widget->minimumSizeHint();
            if (least.isValid()) {
                EXPECT_GE(widget->width(), least.width());
                EXPECT_GE(widget->height(), least.height());
            }
            if (auto* label = qobject_cast<QLabel*>(widget);
                label && !label->wordWrap() && label->textFormat() != Qt::RichText) {
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                          label->contentsRect().width())
                    << label->text().toStdString();
            }
        }
    }

    // The pictures are checked where they show the logo or an icon: drawn straight at the
    // screen's pixels, not enlarged from fewer pixels afterwards nor at another size.
    void save(const QString& name, const QList<const QWidget*>& drawings = {}) {
        QTest::qWait(400);
        const QPixmap picture = app().grab();
        const QImage pixels = picture.toImage().convertToFormat(QImage::Format_RGB32);
        for (const QWidget* drawing : drawings) {
            expectDrawnAtScreenPixels(pixels, *drawing);
        }
        QDir folder = screenshotFolder();
        folder.mkpath(QStringLiteral("."));
        EXPECT_TRUE(picture.save(folder.filePath(name)));
    }

    QImage grabbedPixels() const {
        return app().grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    void expectDrawnAtScreenPixels(const QImage& picture, const QWidget& drawing) {
        if (auto* tile = qobject_cast<const LogoTile*>(&drawing)) {
            expectSharpLogo(picture, *tile);
        } else if (auto* button = qobject_cast<const QAbstractButton*>(&drawing)) {
            expectSharpIcon(picture, *button);
        } else {
            ADD_FAILURE() << "neither a logo nor a button";
        }
    }

    // The logo against the logo image scaled straight to the tile's pixels; the tile's edge,
    // with its frame and rounded corners, is left out.
    void expectSharpLogo(const QImage& picture, const LogoTile& tile) {
        SCOPED_TRACE("logo of " + std::to_string(tile.width()));
        constexpr int kEdge = 6;
        const QRect pixels = devicePixelsOf(tile, app(), scale());
        const int edge = qCeil(kEdge * scale());
        const QImage inside = logoAtScreenPixels(tile.width(), scale())
                                  .copy(QRect(QPoint(0, 0), pixels.size())
                                            .adjusted(edge, edge, -edge, -edge));
        const QPoint expected = pixels.topLeft() + QPoint(edge, edge);
        expectSharp(bestFit(picture, inside, QRect(expected - QPoint(1, 1), QSize(3, 3))));
    }

    // The button's icon against the icon's own drawing at the screen's pixels, on the
    // button's colour, wherever in the button it lies.
    void expectSharpIcon(const QImage& picture, const QAbstractButton& button) {
        SCOPED_TRACE(button.accessibleName().toStdString() + button.text().toStdString());
        const QSizeF side = QSizeF(button.iconSize()) * scale();
        if (side != QSizeF(side.toSize())) {
            // Between whole pixels (18 at 1.25) the style resamples any icon; the other
            // scales check this one.
            return;
        }
        const QRect pixels = devicePixelsOf(button, app(), scale());
        const QColor background =
            picture.pixelColor(pixels.left() + qRound(5 * scale()), pixels.center().y());
        const QImage icon =
            iconAtScreenPixels(button.icon(), button.iconSize(), scale(), background);
        expectSharp(bestFit(picture, icon,
                            QRect(pixels.topLeft(), pixels.size() - icon.size() + QSize(1, 1))));
    }

    static void expectSharp(double offShare) {
        // A sharp drawing differs from the reference in a few blended edge pixels at most.
        constexpr double kMostOff = 0.02;
        EXPECT_LE(offShare, kMostOff) << "share of the pixels off";
    }

    QList<const QWidget*> iconsAndLogosShown() const {
        QList<const QWidget*> shown;
        for (const LogoTile* tile : app().findChildren<LogoTile*>()) {
            if (tile->isVisible()) {
                shown.append(tile);
            }
        }
        for (const QAbstractButton* button : app().findChildren<QAbstractButton*>()) {
            if (button->isVisible() && !button->icon().isNull()) {
                shown.append(button);
            }
        }
        return shown;
    }

    QString scaleName() const {
        return QString::number(scale(), 'g', 3);
    }

};

TEST_F(ScaledScreen, RunsAtTheScaleItWasGiven) {
    bool given = false;
    const double wanted = qEnvironmentVariable("MIVO_EXPECTED_SCALE").toDouble(&given);
    if (!given) {
        GTEST_SKIP() << "no scale named for this run";
    }
    EXPECT_DOUBLE_EQ(scale(), wanted);
}

TEST_F(ScaledScreen, HeaderIsLaidOutInLogicalPixelsAsAtOne) {
    QWidget* header = find<QWidget>("appTitle")->parentWidget();
    EXPECT_EQ(header->size(), QSize(1280, 60));
    const auto buttons = header->findChildren<HeaderIconButton*>();
    ASSERT_EQ(buttons.size(), 2);
    auto* report = find<QAbstractButton>("reportIssueButton");
    struct Row {
        const char* what;
        const QAbstractButton* button;
        QSize size;
        QSize iconSize;
    };
    const Row rows[] = {
        {"Open CRM", buttons[0], QSize(40, 40), QSize(20, 20)},
        {"Refresh", buttons[1], QSize(40, 40), QSize(20, 20)},
        {"Report Issue", report, QSize(report->width(), 40), QSize(18, 18)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QRect rect = rectIn(*row.button, *header);
        EXPECT_EQ(rect.size(), row.size);
        EXPECT_EQ(rect.top(), 10);
        EXPECT_EQ(row.button->iconSize(), row.iconSize);
    }
    EXPECT_EQ(rectIn(*report, *header).right(), 1280 - 16 - 1) << "the right margin";
    EXPECT_EQ(header->findChild<LogoTile*>()->size(), QSize(44, 44));
    QWidget* status = find<QWidget>("statusText");
    EXPECT_LE(status->width(), 220);
    EXPECT_LT(rectIn(*status, *header).right(), rectIn(*buttons[0], *header).left());
    expectNothingCutOff(*header);
}

TEST_F(ScaledScreen, FindBarMessageAndReportFormKeepTheirSizesAndCutNothingOff) {
    showOverlays();
    FindBar* bar = app().findChild<FindBar*>();
    EXPECT_EQ(bar->width(), 380);
    EXPECT_EQ(bar->geometry().right(), window->view().width() - 12 - 1);
    expectNothingCutOff(*bar);
    SnackBar* snack = find<SnackBar>("snackBar");
    EXPECT_EQ(snack->width(), app().width());
    EXPECT_EQ(snack->geometry().bottom(), app().height() - 1);
    expectNothingCutOff(*snack);
    save(QStringLiteral("scale-%1.png").arg(scaleName()), iconsAndLogosShown());

    ReportDialog* form = openReportForm();
    ASSERT_TRUE(form);
    QWidget* card = find<QWidget>("reportCard");
    EXPECT_EQ(find<QWidget>("shortTitle")->width(), 560);
    EXPECT_TRUE(form->rect().contains(card->geometry()));
    expectNothingCutOff(*card);
    // The form has no icon, and darkens those around it.
    save(QStringLiteral("scale-%1-report.png").arg(scaleName()));
}

TEST_F(ScaledScreen, ErrorPanelKeepsItsCardAndCutsNothingOff) {
    window->state().handlePageError({window->view().url(), true},
                                    QStringLiteral("net::ERR_CONNECTION_REFUSED"));
    QWidget* card = find<QWidget>("errorCard");
    ASSERT_TRUE(waitUntil([&] { return card->isVisible(); }));
    EXPECT_EQ(card->width(), 560);
    expectNothingCutOff(*card);
    const QImage picture = grabbedPixels();
    expectSharpLogo(picture, *card->findChild<LogoTile*>());
    expectSharpIcon(picture, *card->findChild<QAbstractButton*>(QStringLiteral("tryAgainButton")));
}

TEST_F(ScaledScreen, IconsAndLogoAreDrawnAtTheScreensOwnPixels) {
    QTest::qWait(400);
    const auto shown = iconsAndLogosShown();
    ASSERT_EQ(shown.size(), 4) << "the header's logo and its three buttons";
    const QImage picture = grabbedPixels();
    for (const QWidget* drawing : shown) {
        expectDrawnAtScreenPixels(picture, *drawing);
    }
}

TEST_F(ScaledScreen, ThePageIsScaledWithTheScreen) {
    const auto ratio = window->evaluate(QStringLiteral("window.devicePixelRatio"));
    ASSERT_TRUE(ratio.is_number());
    EXPECT_NEAR(ratio.get<double>(), scale(), 0.01);
    // Laid out in the same CSS pixels as at 1: as wide as the view in logical pixels.
    const auto width = window->evaluate(QStringLiteral("document.documentElement.clientWidth"));
    const int scrollBar = 20;
    EXPECT_NEAR(width.get<double>(), window->view().width(), scrollBar);
}

} // namespace
} // namespace mivo::testing

// The keyboard's way round the screen: where Tab goes, what a screen reader is told at each
// stop, and that each stop shows where the keyboard is.
#include "crm_settings.h"
#include "screen_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <cmath>

namespace mivo {
namespace {

struct Stop {
    QString name;
    QAccessible::Role role;
    bool operator==(const Stop&) const = default;
};

void PrintTo(const Stop& stop, std::ostream* out) {
    *out << '"' << stop.name.toStdString() << "\" role 0x" << std::hex << int(stop.role);
}

Stop describe(QWidget* widget) {
    if (!widget) {
        return {QStringLiteral("<no focus>"), QAccessible::NoRole};
    }
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return {accessible->text(QAccessible::Name), accessible->role()};
}

const Stop kOpenCrm{"Open CRM", QAccessible::Button};
const Stop kRefresh{"Refresh", QAccessible::Button};
const Stop kReportIssue{"Report Issue", QAccessible::Button};
const Stop kPageField{"Page field", QAccessible::EditableText};
const Stop kTryAgain{"Try Again", QAccessible::Button};
// On Linux Qt names a combo box by its value; its label reaches a screen reader as the
// labelled-by relation (the AT-SPI test reads it).
const Stop kIssueType{"Other", QAccessible::ComboBox};
const Stop kShortTitle{"Short Title", QAccessible::EditableText};
const Stop kDescription{"Description", QAccessible::EditableText};
const Stop kIncludeLogs{"Include recent activity logs", QAccessible::CheckBox};
const Stop kCancel{"Cancel", QAccessible::Button};
const Stop kSend{"Send to Admin", QAccessible::Button};

class FocusOrder : public testing::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        attached = false;
        page->field->setAccessibleName(QStringLiteral("Page field"));
        app->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
        page->field->setFocus();
    }

    static QWidget* focused() { return QApplication::focusWidget(); }

    // The shown widget a screen reader would announce as `stop`.
    QWidget* widgetAt(const Stop& stop) const {
        for (QWidget* widget : app->findChildren<QWidget*>()) {
            if (widget->isVisible() && describe(widget) == stop) {
                return widget;
            }
        }
        return nullptr;
    }

public:
    // Named by the table of cases, so reachable from outside.
    void arrangeErrorPanel() {
        attachOnce();
        state().handlePageError({loginUrl(), true}, QStringLiteral("net::ERR_CONNECTION_RESET"));
        QCoreApplication::processEvents();
    }

    // The notice of the last run's unexpected end, with its "Report Issue" action.
    void arrangeCrashNotice() {
        attachOnce();
        state().tellOfUncleanEnd(PreviousRun{.startedAt = std::nullopt, .endedBy = "unknown"});
        ASSERT_TRUE(QTest::qWaitFor([this] {
            auto* action = app->findChild<QWidget*>(QStringLiteral("snackAction"));
            return action && action->isVisible();
        }));
        page->field->setFocus();
    }

    void arrangeReportForm() {
        attachOnce();
        state().openReportDialog();
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return focused() && focused()->objectName() == QStringLiteral("shortTitle"); }));
    }

protected:
    void attachOnce() {
        if (!attached) {
            attachWebView();
            attached = true;
        }
    }

    std::vector<Stop> press(int times, bool backward) {
        std::vector<Stop> stops;
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(focused(), Qt::Key_Tab, backward ? Qt::ShiftModifier : Qt::NoModifier);
            stops.push_back(describe(focused()));
        }
        return stops;
    }

    bool attached = false;
};

struct TabCase {
    const char* name;
    void (FocusOrder::*arrange)();
    Stop startsAt;
    bool backward;
    std::vector<Stop> goesTo;
};

void PrintTo(const TabCase& row, std::ostream* out) {
    *out << row.name;
}

class TabOrder : public FocusOrder, public ::testing::WithParamInterface<TabCase> {};

TEST_P(TabOrder, GoesRoundThePartOfTheScreenInReadingOrder) {
    const TabCase& row = GetParam();
    if (row.arrange) {
        (this->*row.arrange)();
    }
    EXPECT_EQ(describe(focused()), row.startsAt);
    EXPECT_EQ(press(static_cast<int>(row.goesTo.size()), row.backward), row.goesTo);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, TabOrder,
    ::testing::Values(
        TabCase{"HeaderThenThePage", nullptr, kPageField, false,
                {kOpenCrm, kRefresh, kReportIssue, kPageField, kOpenCrm}},
        TabCase{"ShiftTabGoesBack", nullptr, kPageField, true,
                {kReportIssue, kRefresh, kOpenCrm, kPageField}},
        TabCase{"ErrorPanelTakesThePagesPlace", &FocusOrder::arrangeErrorPanel, kTryAgain, false,
                {kOpenCrm, kRefresh, kReportIssue, kTryAgain, kOpenCrm}},
        // The notice's "Report Issue" comes right after the page it lies over, then the header's.
        TabCase{"CrashNoticeActionAfterThePage", &FocusOrder::arrangeCrashNotice, kPageField, false,
                {kReportIssue, kOpenCrm, kRefresh, kReportIssue, kPageField, kReportIssue}},
        TabCase{"CrashNoticeActionBackwards", &FocusOrder::arrangeCrashNotice, kPageField, true,
                {kReportIssue, kRefresh, kOpenCrm, kReportIssue, kPageField}},
        TabCase{"ReportFormKeepsTabToItself", &FocusOrder::arrangeReportForm, kShortTitle, false,
                {kDescription, kIncludeLogs, kCancel, kSend, kIssueType, kShortTitle}},
        TabCase{"ReportFormBackwards", &FocusOrder::arrangeReportForm, kShortTitle, true,
                {kIssueType, kSend, kCancel, kIncludeLogs, kDescription}}),
    [](const ::testing::TestParamInfo<TabCase>& info) { return std::string(info.param.name); });

TEST_F(FocusOrder, ThePanelTakesTheKeyboardFromThePageItCoversAndGivesItBack) {
    arrangeErrorPanel();
    EXPECT_EQ(describe(focused()), kTryAgain);
    state().handleLoadStarted(loginUrl());
    QCoreApplication::processEvents();
    EXPECT_FALSE(errorView()->isVisible());
    // The stand-in page has no focus proxy of its own to hand the keyboard on to.
    EXPECT_EQ(focused(), page.data()) << "back in the page";
}

// WCAG's contrast ratio of two colours.
double contrast(QRgb a, QRgb b) {
    const auto luminance = [](QRgb rgb) {
        const auto channel = [](int value) {
            const double c = value / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
               0.0722 * channel(qBlue(rgb));
    };
    const double x = luminance(a);
    const double y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The window as it shows the widget and a few pixels round it.
QImage shownAround(QWidget& widget) {
    QWidget* window = widget.window();
    const QRect area = QRect(widget.mapTo(window, QPoint(0, 0)), widget.size()).adjusted(-4, -4, 4, 4);
    return window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels that change with focus to a colour that stands out (3:1) from what was there.
int ringPixels(QWidget& widget, QWidget& elsewhere) {
    elsewhere.setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QImage before = shownAround(widget);
    widget.setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QImage after = shownAround(widget);
    int count = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (contrast(before.pixel(x, y), after.pixel(x, y)) >= 3.0) {
                ++count;
            }
        }
    }
    return count;
}

TEST_F(FocusOrder, EveryStopShowsAFocusRingThatStandsOut) {
    const auto check = [&](const std::vector<Stop>& stops) {
        std::vector<QWidget*> widgets;
        for (const Stop& stop : stops) {
            widgets.push_back(widgetAt(stop));
            ASSERT_TRUE(widgets.back()) << stop.name.toStdString();
        }
        for (QWidget* widget : widgets) {
            SCOPED_TRACE(describe(widget).name.toStdString());
            QWidget& other = *(widget == widgets.front() ? widgets.back() : widgets.front());
            // At least as many pixels as two sides of a one-pixel ring around it.
            EXPECT_GE(ringPixels(*widget, other), std::min(widget->width(), widget->height()) * 2);
        }
    };
    check({kOpenCrm, kRefresh, kReportIssue});
    arrangeErrorPanel();
    check({kTryAgain, kOpenCrm});
    arrangeReportForm();
    check({kIssueType, kShortTitle, kDescription, kIncludeLogs, kCancel, kSend});
}

} // namespace
} // namespace mivo

/*
 * Builds the window's header by itself at a chosen width and checks its texts, its left-to-right
 * layout and what its buttons call. Each test calls build() first, because the lookup helpers
 * search the children of the header made there. The callbacks handed to the header only add to
 * counters in the fixture, so a click is judged by comparing all the counters at once. The width
 * tests feed in a status too long to fit and check that it is shortened while the buttons stay
 * inside the header.
 */
#include "app_header.h"
#include "header_icon_button.h"
#include "status_label.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace mivo {
namespace {

// Comparing the whole struct catches a button that runs a second action besides its own, which
// checking one counter would miss.
struct Clicks {
    int home = 0;
    int reload = 0;
    int report = 0;
    bool operator==(const Clicks&) const = default;
};

class Header : public ::testing::Test {
protected:
    void build(const QString& versionText, const QString& statusText, int width = 1280) {
        header = std::make_unique<AppHeader>(
            versionText, statusText, [this] { ++clicks.home; }, [this] { ++clicks.reload; },
            [this] { ++clicks.report; });
        header->resize(width, AppHeader::kHeight);
        header->show();
        // Lets the pending show and layout events run, so that positions and sizes read afterwards
        // are the final ones.
        QCoreApplication::processEvents();
    }

    QString labelText(const char* name) const {
        auto* label = header->findChild<QLabel*>(name);
        // A marker text instead of a null pointer: the comparison then fails with the missing
        // label's name in its message and the test does not crash.
        return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
    }
    // Matches on the accessible name, since these buttons show only an icon. Gives null when
    // nothing matches, so callers check before use.
    HeaderIconButton* iconButton(const QString& label) const {
        for (auto* button : header->findChildren<HeaderIconButton*>()) {
            if (button->accessibleName() == label) {
                return button;
            }
        }
        return nullptr;
    }
    QPushButton* reportButton() const {
        return header->findChild<QPushButton*>("reportIssueButton");
    }

    // Declared before the header, so it is destroyed after it: the header's callbacks point back
    // here through this.
    Clicks clicks;
    std::unique_ptr<AppHeader> header;
};

TEST_F(Header, ShowsNameVersionAndStatus) {
    build("v1.0.32+33", "Ready");
    EXPECT_EQ(header->height(), 60);
    EXPECT_EQ(labelText("appTitle"), "Mivo CRM");
    EXPECT_EQ(labelText("versionLine"), "Desktop App v1.0.32+33");
    EXPECT_EQ(header->statusLabel().shownText(), "Ready");

    // The label puts its own "Desktop App " in front of whatever it is given, hence the doubled
    // word expected below.
    header->setVersionText("Desktop");
    header->setStatusText("Loading 42%");
    QCoreApplication::processEvents();
    EXPECT_EQ(labelText("versionLine"), "Desktop App Desktop");
    EXPECT_EQ(header->statusLabel().shownText(), "Loading 42%");
}

TEST_F(Header, IconButtonsAreNamedByTheirLabelAndTheReportButtonIsText) {
    build("Desktop", "Starting...");
    const auto buttons = header->findChildren<HeaderIconButton*>();
    // Fatal, because the indexes 0 and 1 below would otherwise run past the end. They follow the
    // order of the child objects.
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->accessibleName(), "Open CRM");
    EXPECT_EQ(buttons[1]->accessibleName(), "Refresh");
    for (auto* button : buttons) {
        EXPECT_EQ(button->toolTip(), button->accessibleName());
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->width(), button->height()) << "square";
        EXPECT_TRUE(button->isEnabled());
    }
    ASSERT_TRUE(reportButton());
    EXPECT_EQ(reportButton()->text(), "Report Issue");
    EXPECT_EQ(reportButton()->iconSize(), QSize(18, 18));
    EXPECT_FALSE(reportButton()->icon().isNull());
    EXPECT_TRUE(reportButton()->isEnabled());
    // Left to right: the status, then the two icon buttons, then the report button.
    EXPECT_LT(header->statusLabel().geometry().right(), buttons[0]->x());
    // right() is the last pixel column inside a widget, so a strict comparison means the two do
    // not share a column.
    EXPECT_LT(buttons[0]->geometry().right(), buttons[1]->x());
    EXPECT_LT(buttons[1]->geometry().right(), reportButton()->x());
}

struct ButtonCase {
    const char* name;
    QString label;
    Clicks expected;
};

class HeaderButton : public Header, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(HeaderButton, ClickRunsItsOwnActionOnly) {
    build("Desktop", "Starting...");
    // The report button carries text and is found by its object name; the others are found by
    // accessible name. The cast gives both branches one common type.
    QAbstractButton* button = GetParam().label == "Report Issue"
                                  ? static_cast<QAbstractButton*>(reportButton())
                                  : iconButton(GetParam().label);
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, GetParam().expected);
}

// The numbers follow the fields of Clicks: home, reload, report.
INSTANTIATE_TEST_SUITE_P(Buttons, HeaderButton,
                         ::testing::Values(ButtonCase{"OpenCrm", "Open CRM", {1, 0, 0}},
                                           ButtonCase{"Refresh", "Refresh", {0, 1, 0}},
                                           ButtonCase{"ReportIssue", "Report Issue", {0, 0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

const QString kLongStatus =
    "Request failed with status 502 while loading the customer follow-up dashboard for the "
    "north zone sales team";

class HeaderWidth : public Header, public ::testing::WithParamInterface<int> {};

TEST_P(HeaderWidth, LongStatusIsCutWithAnEllipsisAndNeverPushesTheButtonsOut) {
    build("v1.0.32+33", kLongStatus, GetParam());
    // A layout's minimum size can make a widget wider than asked. The checks below would then be
    // passing for some other width.
    ASSERT_EQ(header->width(), GetParam());
    const StatusLabel& status = header->statusLabel();
    const QString shown = status.shownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LT(shown.size(), kLongStatus.size());
    EXPECT_LE(status.width(), AppHeader::kStatusMaximumWidth);
    // Measured in pixels with the label's own font: a text that ends in an ellipsis could still be
    // too wide and be clipped.
    EXPECT_LE(status.fontMetrics().horizontalAdvance(shown), status.width());
    EXPECT_EQ(status.text(), kLongStatus) << "the whole text is kept for the next redraw";

    auto* version = header->findChild<QLabel*>("versionLine");
    ASSERT_TRUE(version);
    EXPECT_LT(version->geometry().right(), status.x()) << "the status stays right of the titles";
    const auto buttons = header->findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 3);
    for (auto* button : buttons) {
        SCOPED_TRACE(button->accessibleName().isEmpty() ? button->text().toStdString()
                                                        : button->accessibleName().toStdString());
        EXPECT_GT(button->x(), status.geometry().right());
        // The last column inside a header 600 wide is 599.
        EXPECT_LE(button->geometry().right(), header->width() - 1);
        EXPECT_GT(button->width(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, HeaderWidth, ::testing::Values(1280, 1024, 760, 600));

// The other side of the long status: a short text must not gain an ellipsis.
TEST_F(Header, StatusThatFitsIsShownWhole) {
    build("v1.0.32+33", "HTTP 502", 1024);
    EXPECT_EQ(header->statusLabel().shownText(), "HTTP 502");
}

} // namespace
} // namespace mivo

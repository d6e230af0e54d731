/*
 * Runs the window setup against a real widget on Qt's offscreen screen and reads the outcome back
 * from the widget itself. A test builds a manager around a widget, lets runWindowSetup drive it,
 * and blocks in testing::waitFor until the asynchronous result is there. Expected sizes pass
 * through within(), because the screen may be smaller than the size asked for. The last test
 * covers a manager that outlives its widget.
 */
#include "fakes.h"
#include "qt_window_manager.h"
#include "window_setup.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace mivo {
namespace {

// The offscreen platform's screen is 800 by 600 unless configured: smaller than the start size
// and the minimum size both ways.
QSize within(QSize size) {
    // Takes the smaller value for width and height separately, so 1280 by 820 on an 800 by 600
    // screen becomes 800 by 600.
    return size.boundedTo(QGuiApplication::primaryScreen()->availableGeometry().size());
}

TEST(QtWindowManager, SetupGivesTheWidgetItsStartingShape) {
    QWidget window;
    // Maximized beforehand, so that the isMaximized() check below proves the setup undid it.
    window.showMaximized();
    QtWindowManager manager(&window);
    testing::waitFor(runWindowSetup(manager));

    EXPECT_FALSE(window.isMaximized());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "Mivo CRM");
    EXPECT_EQ(window.frameGeometry().size(), within(QSize(1280, 820)));
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(visible.contains(window.frameGeometry()));
    EXPECT_EQ(window.frameGeometry().center(), visible.center())
        << "a single display holds or, as the primary, stands in for the pointer";
}

// The page asks for the keyboard as the root is built, before the setup focuses the window.
TEST(QtWindowManager, SetupLeavesTheKeyboardWithTheWidgetThatAskedForIt) {
    QWidget window;
    auto* page = new QLineEdit(&window);
    page->setFocus();
    QtWindowManager manager(&window);
    testing::waitFor(runWindowSetup(manager));
    EXPECT_EQ(window.focusWidget(), page);
}

TEST(QtWindowManager, TheUserCannotShrinkTheWindowBelowTheMinimum) {
    QWidget window;
    QtWindowManager manager(&window);
    testing::waitFor(runWindowSetup(manager));
    // Must follow the setup, which sets the minimum. On an 800 by 600 screen the result is 800 by
    // 600, since 1024 by 700 is cut to the screen.
    window.resize(640, 400);
    EXPECT_EQ(window.frameGeometry().size(), within(QSize(1024, 700)));
}

TEST(QtWindowManager, ReportsTheDisplaysQtKnows) {
    QWidget window;
    QtWindowManager manager(&window);
    const std::optional<Display> primary = testing::waitFor(manager.primaryDisplay());
    const std::vector<Display> displays = testing::waitFor(manager.allDisplays());
    ASSERT_TRUE(primary);
    ASSERT_EQ(displays.size(), static_cast<std::size_t>(QGuiApplication::screens().size()));
    const QScreen& screen = *QGuiApplication::primaryScreen();
    const QRect visible = screen.availableGeometry();
    EXPECT_EQ(primary->size,
              (LogicalSize{1.0 * screen.geometry().width(), 1.0 * screen.geometry().height()}));
    EXPECT_EQ(primary->visiblePosition, (LogicalPoint{1.0 * visible.x(), 1.0 * visible.y()}));
    EXPECT_EQ(primary->visibleSize, (LogicalSize{1.0 * visible.width(), 1.0 * visible.height()}));
    EXPECT_TRUE(testing::waitFor(manager.cursorScreenPoint()));
}

TEST(QtWindowManager, FailsOnceTheWindowIsGone) {
    auto* window = new QWidget();
    QtWindowManager manager(window);
    // The manager still exists here, so its calls must notice the deleted widget and report
    // FacilityError through the awaited result.
    delete window;
    EXPECT_THROW(testing::waitFor(manager.size()), FacilityError);
    EXPECT_THROW(testing::waitFor(runWindowSetup(manager)), FacilityError);
}

} // namespace
} // namespace mivo

#include "navigator_key.h"
#include "screen_fixture.h"
#include "snack_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace mivo {
namespace {

using testing::FakePlatform;
using testing::ScreenFixture;

std::vector<SnackBar*> snackBarsAnywhere() {
    std::vector<SnackBar*> bars;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* bar = qobject_cast<SnackBar*>(widget)) {
            bars.push_back(bar);
        }
    }
    return bars;
}

TEST(SnackBeforeTheRoot, DoesNothingAndDoesNotFail) {
    ASSERT_EQ(navigatorKey().root(), nullptr);
    FakePlatform platform;
    DesktopCrmShellState state(platform.facilities());
    QSignalSpy requested(&state, &DesktopCrmShellState::snackRequested);
    state.showSnack("Report sent to admin");
    QCoreApplication::processEvents();
    EXPECT_TRUE(snackBarsAnywhere().empty());
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested.at(0).at(0).toString(), "Report sent to admin");
}

using Snack = ScreenFixture;

TEST_F(Snack, ShowsTheMessageAlongTheBottomOverTheScreenAndGoesByItself) {
    QSignalSpy requested(&state(), &DesktopCrmShellState::snackRequested);
    QElapsedTimer shownFor;
    shownFor.start();
    state().showSnack("Report sent to admin");

    auto bars = snackBarsAnywhere();
    ASSERT_EQ(bars.size(), 1u);
    QPointer<SnackBar> bar = bars.front();
    EXPECT_EQ(requested.size(), 1);
    EXPECT_EQ(bar->message(), "Report sent to admin");
    EXPECT_EQ(bar->window(), app->window());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().bottom(), app->height() - 1);
    EXPECT_EQ(bar->width(), app->width());
    QWidget* onTop = app->childAt(QPoint(app->width() / 2, app->height() - 2));
    EXPECT_TRUE(onTop == bar.data() || bar->isAncestorOf(onTop)) << "the bar lies over the screen";
    EXPECT_TRUE(bar->findChildren<QAbstractButton*>().isEmpty()) << "no action button";

    app->resize(1100, 760);
    QCoreApplication::processEvents();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->geometry().bottom(), 759) << "follows the window's bottom edge";
    EXPECT_EQ(bar->width(), 1100);

    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.isNull(); }, 8000));
    EXPECT_GE(shownFor.elapsed(), 3700) << "a transient message stays about four seconds";
}

TEST_F(Snack, ANewerMessageReplacesTheShownOne) {
    state().showSnack("Sending report...");
    state().showSnack("Report failed: HTTP 500");
    QCoreApplication::processEvents();
    const auto bars = snackBarsAnywhere();
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars.front()->message(), "Report failed: HTTP 500");
}

TEST(SnackAfterTheRoot, DoesNothingOnceTheRootIsGone) {
    FakePlatform platform;
    auto app = std::make_unique<MivoCrmDesktopApp>(
        platform.facilities(), [](DesktopCrmShellState&) { return new QWidget(); });
    ASSERT_EQ(navigatorKey().root(), app.get());
    app.reset();
    EXPECT_EQ(navigatorKey().root(), nullptr);
    DesktopCrmShellState state(platform.facilities());
    state.showSnack("Report sent to admin");
    EXPECT_TRUE(snackBarsAnywhere().empty());
}

} // namespace
} // namespace mivo

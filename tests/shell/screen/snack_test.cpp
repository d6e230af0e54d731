/*
 * Checks the passing message bar in three settings: a shell state with no root window, a full app
 * window, and a queue alone on a bare widget. Asking for a message emits snackRequested even
 * without a root, but a bar appears only when a root window can hold it. Several tests count bars
 * over the whole application, so a bar left behind by an earlier test would upset them. Durations
 * are measured on a real clock while the event loop runs, with some slack for timers.
 */
#include "desktop_crm_shell_state.h"
#include "navigator_key.h"
#include "screen_fixture.h"
#include "snack_bar.h"
#include "snack_queue.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace mivo {
namespace {

using testing::FakePlatform;
using testing::ScreenFixture;

// Walks all widgets of the application instead of one window's children, so a bar under an
// unexpected parent, or as a window of its own, is counted too.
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
    // The key outlives a single test, so this case holds only while no earlier test has left a
    // root window behind.
    ASSERT_EQ(navigatorKey().root(), nullptr);
    FakePlatform platform;
    DesktopCrmShellState state(platform.facilities());
    QSignalSpy requested(&state, &DesktopCrmShellState::snackRequested);
    state.showSnack("Report sent to admin");
    // Lets posted events run first, so a bar created late would still be found by the next check.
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
    // The pointer turns null when the bar is destroyed, which lets the wait below see the end
    // without touching a dead object.
    QPointer<SnackBar> bar = bars.front();
    EXPECT_EQ(requested.size(), 1);
    EXPECT_EQ(bar->message(), "Report sent to admin");
    EXPECT_EQ(bar->window(), app->window());
    EXPECT_TRUE(bar->isVisible());
    // QRect::bottom() is top + height - 1, so a bar flush with the edge of a window 760 high ends
    // at 759.
    EXPECT_EQ(bar->geometry().bottom(), app->height() - 1);
    EXPECT_EQ(bar->width(), app->width());
    // childAt may return a part of the bar, such as its text, instead of the bar itself, hence the
    // ancestor check beside the plain comparison.
    QWidget* onTop = app->childAt(QPoint(app->width() / 2, app->height() - 2));
    EXPECT_TRUE(onTop == bar.data() || bar->isAncestorOf(onTop)) << "the bar lies over the screen";
    EXPECT_TRUE(bar->findChildren<QAbstractButton*>().isEmpty()) << "no action button";

    app->resize(1100, 760);
    QCoreApplication::processEvents();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->geometry().bottom(), 759) << "follows the window's bottom edge";
    EXPECT_EQ(bar->width(), 1100);

    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.isNull(); }, 8000));
    // The clock started before the message was shown, so building the bar counts as well; 3700
    // leaves 300 ms of slack below four seconds.
    EXPECT_GE(shownFor.elapsed(), 3700) << "a transient message stays about four seconds";
}

// Regression: a second message (two report outcomes close together) replaced the first at once.
TEST_F(Snack, ASecondMessageWaitsForTheFirst) {
    state().showSnack("Issue report admin ko send ho gayi.");
    state().showSnack("Report send nahi hui: 500");
    QCoreApplication::processEvents();
    const auto bars = snackBarsAnywhere();
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars.front()->message(), "Issue report admin ko send ho gayi.");
    auto* queue = app->findChild<SnackQueue*>();
    ASSERT_TRUE(queue);
    // The message on screen stays in pending() until its time is over, so both are listed, in
    // order of arrival.
    EXPECT_EQ(queue->pending(),
              (QStringList{"Issue report admin ko send ho gayi.", "Report send nahi hui: 500"}));
}

TEST(SnackQueueOrder, EachMessageForItsFullTimeInOrderAndABurstStaysShort) {
    QWidget host;
    host.resize(800, 600);
    host.show();
    constexpr std::chrono::milliseconds kShort{150};
    SnackQueue queue(host, kShort);
    // The number is first the moment the bar was noticed and becomes a length of stay only when
    // the bar is destroyed.
    std::vector<std::pair<QString, qint64>> shown; // message, how long it stayed
    QElapsedTimer clock;
    clock.start();
    const auto watch = [&] {
        for (SnackBar* bar : host.findChildren<SnackBar*>()) {
            // A property never set reads as null, so each bar is recorded once however often
            // watch() runs.
            if (bar->property("seen").isNull()) {
                bar->setProperty("seen", true);
                shown.emplace_back(bar->message(), clock.elapsed());
                // The index is captured instead of a reference to the entry, because a later
                // emplace_back may move the vector's storage.
                QObject::connect(bar, &QObject::destroyed, &host,
                                 [&shown, &clock, index = shown.size() - 1] {
                                     shown[index].second = clock.elapsed() - shown[index].second;
                                 });
            }
        }
    };
    for (const char* message : {"one", "two", "three", "four", "five"}) {
        queue.show(QString::fromLatin1(message));
        watch();
    }
    // The limit counts waiting messages, not the shown one: with "one" on screen, "two", "three"
    // and "four" fill the three places, and "five" pushes out "two".
    EXPECT_EQ(queue.pending(), (QStringList{"one", "three", "four", "five"}))
        << "at most three wait; the oldest waiting one gives way";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            watch();
            return queue.pending().isEmpty();
        },
        5000));
    ASSERT_EQ(shown.size(), 4u);
    const QStringList order{"one", "three", "four", "five"};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].first, order[static_cast<int>(i)]);
        // A bar is noticed only at the next poll, so its measured stay can fall a little short of
        // 150 ms; 130 is still accepted.
        EXPECT_GE(shown[i].second, kShort.count() - 20) << shown[i].first.toStdString();
    }
    EXPECT_LE(host.findChildren<SnackBar*>().size(), 1);
}

TEST(SnackAfterTheRoot, DoesNothingOnceTheRootIsGone) {
    FakePlatform platform;
    auto app = std::make_unique<MivoCrmDesktopApp>(
        platform.facilities(), [](DesktopCrmShellState&) { return new QWidget(); });
    // Building the app makes it the key's root, and destroying it must empty the key again, or
    // showSnack below would work with a dead window.
    ASSERT_EQ(navigatorKey().root(), app.get());
    app.reset();
    EXPECT_EQ(navigatorKey().root(), nullptr);
    DesktopCrmShellState state(platform.facilities());
    state.showSnack("Report sent to admin");
    EXPECT_TRUE(snackBarsAnywhere().empty());
}

} // namespace
} // namespace mivo

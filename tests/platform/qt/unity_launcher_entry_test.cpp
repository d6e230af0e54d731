// The dock's badge as a dock sees it: signals and answers on a session bus of the test's own.
#include "unity_launcher_entry.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QProcess>
#include <QTest>

namespace mivo {
namespace {

constexpr int kWaitMs = 15000;
// The D-Bus interface name used both for the signal subscription and for the Query call.
constexpr char kInterface[] = "com.canonical.Unity.LauncherEntry";

// Listens as GNOME's and KDE's docks do: to Update from anyone on the bus.
class Dock : public QObject {
    Q_OBJECT
public:
    struct Update {
        QString appUri;
        QVariantMap properties;
        QString sender;
        QString path;
    };
    std::vector<Update> updates;

    // Gives the counts in order of arrival. A missing "count" reads as 0 here, so this alone
    // cannot tell an absent value from a zero.
    std::vector<qint64> countsHeard() const {
        std::vector<qint64> counts;
        for (const Update& update : updates) {
            counts.push_back(update.properties.value("count").toLongLong());
        }
        return counts;
    }

public Q_SLOTS:
    // Qt fills a trailing QDBusMessage parameter with the message being delivered, which is where
    // the sender's unique name and the object path come from.
    void onUpdate(const QString& appUri, const QVariantMap& properties, const QDBusMessage& message) {
        updates.push_back({appUri, properties, message.service(), message.path()});
    }
};

// Gives each test a fresh bus daemon and two separate connections to it, one for the program and
// one for the dock, so signals and calls really cross the bus although both ends live in one
// process and share one event loop.
class LauncherEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        ASSERT_TRUE(m_daemon.waitForStarted(kWaitMs) && m_daemon.waitForReadyRead(kWaitMs))
            << "no dbus-daemon";
        // The daemon prints its address as a line; the line break has to go before the address can
        // be used to connect.
        const QString address = QString::fromUtf8(m_daemon.readLine().trimmed());
        program = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("program")));
        dockBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("dock")));
        ASSERT_TRUE(program->isConnected() && dockBus->isConnected());
        // Empty service and path match any sender and any object. The connection is refused if the
        // slot's signature does not fit, hence the assertion.
        ASSERT_TRUE(dockBus->connect(QString(), QString(), QString::fromLatin1(kInterface),
                                     QStringLiteral("Update"), &dock,
                                     SLOT(onUpdate(QString, QVariantMap, QDBusMessage))));
    }

    void TearDown() override {
        // The handles go before the names, because a connection closes only when no handle refers
        // to it any more. The names must be released too: the next test uses them again and would
        // otherwise be handed the connection to this test's dead daemon.
        program.reset();
        dockBus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
        QDBusConnection::disconnectFromBus(QStringLiteral("dock"));
        m_daemon.kill();
        m_daemon.waitForFinished(kWaitMs);
    }

    // Accepts more than `count` updates, so a test that needs an exact number checks it after
    // query().
    bool waitForUpdates(std::size_t count) {
        return QTest::qWaitFor([&] { return dock.updates.size() >= count; }, kWaitMs);
    }

    // The dock asks the program's entry what it shows. The bus keeps one sender's messages in
    // order, so every Update sent before the answer has reached the dock once it is back.
    QDBusMessage query() {
        auto call = QDBusMessage::createMethodCall(
            program->baseService(), QString::fromLatin1(UnityLauncherEntry::kObjectPath),
            QString::fromLatin1(kInterface), QStringLiteral("Query"));
        // Not a blocking call: the entry answers from this same event loop.
        QDBusPendingCall pending = dockBus->asyncCall(call, kWaitMs);
        QTest::qWaitFor([&] { return pending.isFinished(); }, kWaitMs);
        // Runs the slot calls already queued for this thread, so Updates that came in ahead of the
        // answer are in dock.updates when this returns.
        QCoreApplication::sendPostedEvents();
        // A failed or timed-out call gives something other than a ReplyMessage, so callers check
        // the type first.
        return pending.reply();
    }

    std::unique_ptr<QDBusConnection> program;
    std::unique_ptr<QDBusConnection> dockBus;
    Dock dock;

private:
    QProcess m_daemon;
};

// The badge to show, and the three properties the dock must then receive.
struct BadgeCase {
    const char* name;
    AppBadge badge;
    qint64 count;
    bool countVisible;
    bool urgent;
};

class LauncherEntryBadge : public LauncherEntryTest,
                           public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(LauncherEntryBadge, ReachesTheDockAsTheLauncherApiSpeaksIt) {
    const auto& c = GetParam();
    UnityLauncherEntry entry(QStringLiteral("mivo-crm-desktop"), [&] { return *program; });
    entry.showBadge(c.badge);
    ASSERT_TRUE(waitForUpdates(1)) << "no Update signal on the bus";
    // Works as a barrier: once the answer is back, a surplus Update would have arrived too, so the
    // exact size check below is meaningful.
    ASSERT_EQ(query().type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(dock.updates.size(), 1u) << "one Update for one badge";
    const auto& update = dock.updates.front();
    EXPECT_EQ(update.sender, program->baseService()) << "sent by the program's connection";
    EXPECT_EQ(update.path.toStdString(), UnityLauncherEntry::kObjectPath);
    EXPECT_EQ(update.appUri.toStdString(), "application://mivo-crm-desktop.desktop");
    // The docks read "count" as a 64-bit integer; any other type shows nothing.
    EXPECT_EQ(update.properties.value("count").metaType(), QMetaType::fromType<qint64>());
    EXPECT_EQ(update.properties.value("count").toLongLong(), c.count);
    EXPECT_EQ(update.properties.value("count-visible").toBool(), c.countVisible);
    EXPECT_EQ(update.properties.value("urgent").toBool(), c.urgent);
}

// Only a count is shown as a number; a mark sends count 0, hidden, with urgent set, and no badge
// clears all three. The largest count does not fit in 32 bits, so a narrower type on the way would
// change it.
INSTANTIATE_TEST_SUITE_P(
    Badges, LauncherEntryBadge,
    ::testing::Values(
        BadgeCase{"count", {AppBadge::Kind::Count, 42}, 42, true, false},
        BadgeCase{"largest_count", {AppBadge::Kind::Count, 9007199254740991ull}, 9007199254740991ll,
                  true, false},
        BadgeCase{"mark", {AppBadge::Kind::Mark, 0}, 0, false, true},
        BadgeCase{"none", {}, 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A dock that starts after the badge was set asks for it.
TEST_F(LauncherEntryTest, QueryAnswersTheLastBadge) {
    UnityLauncherEntry entry(QStringLiteral("mivo-crm-desktop"), [&] { return *program; });
    entry.showBadge({AppBadge::Kind::Count, 5});
    entry.showBadge({AppBadge::Kind::Count, 6});

    const QDBusMessage answer = query();
    ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
    // No separate wait is needed, since the answer arrives after both Updates.
    EXPECT_EQ(dock.countsHeard(), (std::vector<qint64>{5, 6}));
    ASSERT_EQ(answer.arguments().size(), 2);
    EXPECT_EQ(answer.arguments()[0].toString().toStdString(),
              "application://mivo-crm-desktop.desktop");
    // A map inside a reply arrives as a still encoded QDBusArgument; qdbus_cast decodes it.
    const auto properties = qdbus_cast<QVariantMap>(answer.arguments()[1]);
    EXPECT_EQ(properties.value("count").toLongLong(), 6);
    EXPECT_TRUE(properties.value("count-visible").toBool());
}

// Nothing reaches for the bus until there is a badge to show, and then once.
TEST_F(LauncherEntryTest, ReachesTheBusWithTheFirstBadgeOnly) {
    int connections = 0;
    // The entry receives a way to get the connection rather than the connection itself, so
    // counting the calls shows when it reaches for the bus.
    UnityLauncherEntry entry(QStringLiteral("mivo-crm-desktop"), [&] {
        ++connections;
        return *program;
    });
    EXPECT_EQ(connections, 0);
    entry.showBadge({AppBadge::Kind::Count, 1});
    entry.showBadge({AppBadge::Kind::Mark, 0});
    EXPECT_EQ(connections, 1);
    ASSERT_EQ(query().type(), QDBusMessage::ReplyMessage);
    // The mark carries count 0, so both badges were sent although the connection was fetched once.
    EXPECT_EQ(dock.countsHeard(), (std::vector<qint64>{1, 0}));
}

// Without a session bus the badge is kept, and nothing breaks.
TEST(LauncherEntryWithoutBus, KeepsTheBadge) {
    // No connection is registered under this name, so Qt gives a handle that is not connected.
    const QDBusConnection none(QStringLiteral("no-bus"));
    UnityLauncherEntry entry(QStringLiteral("mivo-crm-desktop"), [&] { return none; });
    entry.showBadge({AppBadge::Kind::Count, 3});
    QVariantMap properties;
    // Called directly, as no bus can carry the question; the map is filled in by the call.
    EXPECT_EQ(entry.Query(properties).toStdString(), "application://mivo-crm-desktop.desktop");
    EXPECT_EQ(properties.value("count").toLongLong(), 3);
    EXPECT_TRUE(properties.value("count-visible").toBool());
}

} // namespace
} // namespace mivo

#include "unity_launcher_entry_test.moc"

// The network coming back and the machine waking, as the desktop's services announce them on
// a system bus of the test's own: logind and NetworkManager played by stand-ins.
#include "logind_resume_watch.h"
#include "qt_network_reachability.h"
#include "system_bus.h"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QTest>

namespace mivo {
namespace {

using testing::PrivateSystemBus;
using testing::SystemServiceStandIn;

// Upper bound only: qWaitFor returns as soon as its condition holds, so a passing test rarely
// spends this long.
constexpr int kWaitMs = 15000;
// Long enough for a signal that was sent to have arrived.
constexpr int kSettleMs = 300;

// One bus for the whole process: Qt keeps the first system bus it connected to.
PrivateSystemBus& systemBus() {
    // Built on first use and kept until the process ends. The fixtures call this before a test
    // body asks Qt for the system bus, so the bus is already there when Qt connects.
    static PrivateSystemBus bus;
    return bus;
}

class SystemBusTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without a bus.
    void SetUp() override { ASSERT_TRUE(systemBus().running()) << "no dbus-daemon"; }
};

using ResumeWatchTest = SystemBusTest;

TEST_F(ResumeWatchTest, WakingFromSleepIsHeardAndGoingToSleepIsNot) {
    SystemServiceStandIn logind({QStringLiteral("logind")});
    ASSERT_TRUE(logind.ready());
    LogindResumeWatch watch(QDBusConnection::systemBus());
    ASSERT_TRUE(watch.listening());
    int resumed = 0;
    watch.onResumed([&] { ++resumed; });

    ASSERT_TRUE(logind.send("sleep true"));
    // Nothing can be waited for when silence is expected, so the event loop runs for a fixed time
    // and the count is checked afterwards.
    QTest::qWait(kSettleMs);
    EXPECT_EQ(resumed, 0) << "going to sleep is no wake";
    ASSERT_TRUE(logind.send("sleep false"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return resumed == 1; }, kWaitMs));

    // Taking the listener away must stop the calls: the second wake below leaves the count at 1.
    watch.onResumed(nullptr);
    ASSERT_TRUE(logind.send("sleep false"));
    QTest::qWait(kSettleMs);
    EXPECT_EQ(resumed, 1) << "heard after the listener was taken away";
}

TEST_F(ResumeWatchTest, OnlyLogindItselfIsHeard) {
    SystemServiceStandIn logind({QStringLiteral("logind")});
    ASSERT_TRUE(logind.ready());
    LogindResumeWatch watch(QDBusConnection::systemBus());
    int resumed = 0;
    watch.onResumed([&] { ++resumed; });

    // Any program on the bus can send this signal; it must not make the page reload.
    QDBusConnection impostor =
        QDBusConnection::connectToBus(systemBus().address(), QStringLiteral("impostor"));
    // Path, interface, member and the false argument match a real wake; only the sender differs,
    // so the sender alone can be the reason for ignoring it.
    auto message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                              QStringLiteral("org.freedesktop.login1.Manager"),
                                              QStringLiteral("PrepareForSleep"));
    message << false;
    ASSERT_TRUE(impostor.send(message));
    QTest::qWait(kSettleMs);
    EXPECT_EQ(resumed, 0);

    // The counterpart to the silence above: the same watch does hear logind, so it was not simply
    // deaf.
    ASSERT_TRUE(logind.send("sleep false"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return resumed == 1; }, kWaitMs));
    // Qt keeps a named connection until it is disconnected by name, even when the local handle
    // goes out of scope.
    QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
}

TEST_F(ResumeWatchTest, WithoutASystemBusItOnlyStaysSilent) {
    QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/mivo-bus"), QStringLiteral("none"));
    LogindResumeWatch watch(none);
    EXPECT_FALSE(watch.listening());
    // Registering a listener on a watch that hears nothing must be harmless.
    watch.onResumed([] {});
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

// NMState values, as NetworkManager numbers them.
enum NmState : int {
    kUnknown = 0,
    kDisconnected = 20,
    kConnecting = 40,
    kConnectedLocal = 50,
    kConnectedSite = 60,
    kConnectedGlobal = 70,
};

// The network begins in `start`, passes through `changes` in order, and the callback must then
// have run `reachableAgain` times.
struct ReachabilityCase {
    const char* name;
    NmState start;
    std::vector<NmState> changes;
    int reachableAgain;
};

class NetworkReachabilityTest : public SystemBusTest,
                                public ::testing::WithParamInterface<ReachabilityCase> {
protected:
    static void SetUpTestSuite() {
        if (systemBus().running()) {
            networkManager = std::make_unique<SystemServiceStandIn>(
                QStringList{QStringLiteral("networkmanager"), QString::number(kDisconnected)});
        }
    }
    static void TearDownTestSuite() { networkManager.reset(); }

    static inline std::unique_ptr<SystemServiceStandIn> networkManager;
};

TEST_P(NetworkReachabilityTest, CallsWhenTheNetworkReturnsAfterALoss) {
    ASSERT_TRUE(networkManager && networkManager->ready());
    // The enumerator is formatted as its number, so kConnectedGlobal is sent as "state 70".
    ASSERT_TRUE(networkManager->send(QStringLiteral("state %1").arg(GetParam().start)));
    QtNetworkReachability reachability;
    ASSERT_TRUE(reachability.reporting()) << "the NetworkManager backend did not load";
    ASSERT_EQ(QNetworkInformation::instance()->backendName(), "networkmanager");
    // The state the suite's earlier cases left is gone by the time the start state is known.
    QTest::qWait(kSettleMs);
    int calls = 0;
    // Registered only after the start state has settled; otherwise a change from the previous
    // case's last state to this start state could be counted as a return.
    reachability.onReachableAgain([&] { ++calls; });

    // The pause after each change lets it be delivered before the next is sent, so a brief loss is
    // seen as a loss.
    for (const NmState change : GetParam().changes) {
        ASSERT_TRUE(networkManager->send(QStringLiteral("state %1").arg(change)));
        QTest::qWait(kSettleMs);
    }
    EXPECT_EQ(calls, GetParam().reachableAgain);
}

// A call needs a loss followed by a return. EveryReturnCounts goes 20, 70, 20, 70 and expects 2.
// LocalOnlyThenOnline goes 70, 50, 70 and expects 1, because 50 counts as lost, while 70, 0, 70
// expects 0, because unknown does not. Site connectivity, 60, is enough to count as reachable.
INSTANTIATE_TEST_SUITE_P(
    NetworkManagerStates, NetworkReachabilityTest,
    ::testing::Values(
        ReachabilityCase{"DisconnectedThenOnline", kDisconnected, {kConnectedGlobal}, 1},
        ReachabilityCase{"ConnectingSaysNothingYet", kDisconnected,
                         {kConnecting, kConnectedGlobal}, 1},
        ReachabilityCase{"OfficeNetworkCounts", kConnectedGlobal,
                         {kDisconnected, kConnectedSite}, 1},
        ReachabilityCase{"LocalOnlyIsNotReachable", kConnectedGlobal, {kConnectedLocal}, 0},
        ReachabilityCase{"LocalOnlyThenOnline", kConnectedGlobal,
                         {kConnectedLocal, kConnectedGlobal}, 1},
        ReachabilityCase{"EveryReturnCounts", kDisconnected,
                         {kConnectedGlobal, kDisconnected, kConnectedGlobal}, 2},
        ReachabilityCase{"UnknownIsNoLoss", kConnectedGlobal, {kUnknown, kConnectedGlobal}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo

// One running program per user, with real processes claiming the same lock and socket.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

constexpr int kWaitMs = 15000;

class SingleInstanceTest : public ::testing::Test {
protected:
    QString lockFile() const { return m_folder.filePath("instance.lock"); }
    QString serverName() const { return m_folder.filePath("instance.socket"); }

    std::unique_ptr<QProcess> start(int patienceMs = 10000, const QString& link = {}) {
        auto probe = std::make_unique<QProcess>();
        probe->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{lockFile(), serverName(), QString::number(patienceMs)};
        if (!link.isNull())
            arguments << link;
        probe->start(QStringLiteral(MIVO_SINGLE_INSTANCE_PROBE), arguments);
        EXPECT_TRUE(probe->waitForStarted(kWaitMs));
        return probe;
    }

    // The probe's first line: what its claim came to.
    static QString outcomeOf(QProcess& probe) {
        const QDeadlineTimer deadline(kWaitMs);
        while (!probe.canReadLine() && !deadline.hasExpired()) {
            probe.waitForReadyRead(100);
        }
        return QString::fromLatin1(probe.readLine()).trimmed();
    }

    // Reads the running first probe's lines until `count` activations arrived.
    static bool waitForActivations(QProcess& first, int count) {
        int seen = 0;
        const QDeadlineTimer deadline(kWaitMs);
        while (seen < count && !deadline.hasExpired()) {
            if (!first.canReadLine() && !first.waitForReadyRead(100))
                continue;
            while (first.canReadLine()) {
                if (first.readLine().trimmed() == "activated")
                    ++seen;
            }
        }
        return seen == count;
    }

    // The running first probe's next line.
    static QString nextLine(QProcess& first) {
        const QDeadlineTimer deadline(kWaitMs);
        while (!first.canReadLine() && !deadline.hasExpired()) {
            first.waitForReadyRead(100);
        }
        return QString::fromUtf8(first.readLine()).trimmed();
    }

    static void stop(QProcess& probe) {
        if (probe.state() != QProcess::NotRunning) {
            probe.kill();
            probe.waitForFinished(kWaitMs);
        }
    }

    QTemporaryDir m_folder;
};

TEST_F(SingleInstanceTest, SecondStartHandsOverToTheFirstAndEnds) {
    auto first = start();
    ASSERT_EQ(outcomeOf(*first).toStdString(), "first");

    auto second = start();
    EXPECT_EQ(outcomeOf(*second).toStdString(), "handed-over");
    ASSERT_TRUE(second->waitForFinished(kWaitMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(waitForActivations(*first, 1)) << "the running one was not asked to come forward";
    EXPECT_EQ(first->state(), QProcess::Running);
    stop(*first);
}

// Fault guarded against: starts racing between taking the lock and listening, so that one
// found neither a free lock nor a server and gave up, or two both went on.
TEST_F(SingleInstanceTest, StartsAtTheSameMomentLeaveExactlyOne) {
    constexpr int kStarts = 6;
    std::vector<std::unique_ptr<QProcess>> probes;
    for (int i = 0; i < kStarts; ++i) {
        probes.push_back(start());
    }
    QProcess* first = nullptr;
    int handedOver = 0;
    for (auto& probe : probes) {
        const QString outcome = outcomeOf(*probe);
        if (outcome == "first") {
            EXPECT_EQ(first, nullptr) << "two starts both went on";
            first = probe.get();
        } else {
            EXPECT_EQ(outcome.toStdString(), "handed-over");
            EXPECT_TRUE(probe->waitForFinished(kWaitMs));
            EXPECT_EQ(probe->exitCode(), 0);
            ++handedOver;
        }
    }
    ASSERT_NE(first, nullptr) << "no start went on";
    EXPECT_EQ(handedOver, kStarts - 1);
    EXPECT_TRUE(waitForActivations(*first, kStarts - 1));
    stop(*first);
}

TEST_F(SingleInstanceTest, LockOfAKilledProgramDoesNotBlockTheNextStart) {
    auto crashed = start();
    ASSERT_EQ(outcomeOf(*crashed).toStdString(), "first");
    crashed->kill();
    ASSERT_TRUE(crashed->waitForFinished(kWaitMs));
    ASSERT_TRUE(QFile::exists(lockFile())) << "the killed program left no lock to take over";
    ASSERT_TRUE(QFile::exists(serverName())) << "the killed program left no socket behind";

    auto next = start();
    EXPECT_EQ(outcomeOf(*next).toStdString(), "first");
    auto third = start();
    EXPECT_EQ(outcomeOf(*third).toStdString(), "handed-over") << "the new socket is not served";
    ASSERT_TRUE(third->waitForFinished(kWaitMs));
    stop(*next);
}

TEST_F(SingleInstanceTest, LiveHolderThatNeverAnswersEndsTheStartWithAFailure) {
    // This test process holds the lock and serves nothing, like a program that hangs.
    QLockFile holder(lockFile());
    holder.setStaleLockTime(std::chrono::milliseconds::zero());
    ASSERT_TRUE(holder.tryLock(0));

    auto waiting = start(300);
    EXPECT_EQ(outcomeOf(*waiting).toStdString(), "unanswered");
    ASSERT_TRUE(waiting->waitForFinished(kWaitMs));
    EXPECT_EQ(waiting->exitCode(), 1);
}

struct HandedOverLink {
    const char* name;
    const char* link;
};

class LinkHandOver : public SingleInstanceTest,
                     public ::testing::WithParamInterface<HandedOverLink> {};

// Fault guarded against: the link of a later start lost, cut at a space or a line break, or
// its characters changed on the way.
TEST_P(LinkHandOver, ReachesTheRunningProgramAsItWasGiven) {
    auto first = start();
    ASSERT_EQ(outcomeOf(*first).toStdString(), "first");

    const QString link = QString::fromUtf8(GetParam().link);
    auto second = start(10000, link);
    EXPECT_EQ(outcomeOf(*second).toStdString(), "handed-over");
    ASSERT_TRUE(second->waitForFinished(kWaitMs));
    EXPECT_EQ(second->exitCode(), 0);

    EXPECT_EQ(nextLine(*first).toStdString(), "activated");
    const auto expected = QJsonDocument(QJsonArray{link}).toJson(QJsonDocument::Compact);
    EXPECT_EQ(nextLine(*first).toStdString(), "link " + expected.toStdString());
    stop(*first);
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkHandOver,
    ::testing::Values(HandedOverLink{"scheme", "mivo-crm://leads/4711?tab=notes#call"},
                      HandedOverLink{"spaces_and_line_break", "mivo-crm://notes/a b\nopen x"},
                      HandedOverLink{"non_ascii", "mivo-crm://kunden/M\xc3\xbcller%20GmbH"},
                      HandedOverLink{"percent_signs", "https://crm.example.com/?q=100%25%zz"}),
    [](const auto& info) { return std::string(info.param.name); });

// Fault guarded against: a client of the socket that sends no end of line grows the running
// program's memory without bound, or a malformed request takes it down.
TEST_F(SingleInstanceTest, EndlessOrMalformedRequestsAreDroppedAndLaterStartsStillServed) {
    auto first = start();
    ASSERT_EQ(outcomeOf(*first).toStdString(), "first");

    QLocalSocket endless;
    endless.connectToServer(serverName());
    ASSERT_TRUE(endless.waitForConnected(kWaitMs));
    const QByteArray chunk(64 * 1024, 'x');
    for (int i = 0; i < 16 && endless.state() == QLocalSocket::ConnectedState; ++i) {
        endless.write(chunk);
        endless.waitForBytesWritten(kWaitMs);
    }
    if (endless.state() == QLocalSocket::ConnectedState) {
        EXPECT_TRUE(endless.waitForDisconnected(kWaitMs)) << "an endless line was kept";
    }

    QLocalSocket malformed;
    malformed.connectToServer(serverName());
    ASSERT_TRUE(malformed.waitForConnected(kWaitMs));
    malformed.write("open \nopen\nhello\nactivate now\n");
    ASSERT_TRUE(malformed.waitForBytesWritten(kWaitMs));
    malformed.disconnectFromServer();

    auto later = start(10000, QStringLiteral("mivo-crm://leads/1"));
    EXPECT_EQ(outcomeOf(*later).toStdString(), "handed-over");
    EXPECT_EQ(nextLine(*first).toStdString(), "activated") << "a malformed line was taken";
    EXPECT_EQ(nextLine(*first).toStdString(), "link [\"mivo-crm://leads/1\"]");
    EXPECT_EQ(first->state(), QProcess::Running);
    stop(*first);
}

} // namespace

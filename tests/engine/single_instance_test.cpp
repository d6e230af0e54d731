// One running program per user, with real processes claiming the same lock and socket.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWaitMs = 15000;

class SingleInstanceTest : public ::testing::Test {
protected:
    QString lockFile() const { return m_folder.filePath("instance.lock"); }
    QString serverName() const { return m_folder.filePath("instance.socket"); }

    std::unique_ptr<QProcess> start(int patienceMs = 10000, const QString& link = {}) {
        QStringList arguments{lockFile(), serverName(), QString::number(patienceMs)};
        if (!link.isNull())
            arguments << link;
        return run(arguments);
    }

    // The probe with these arguments; as the user nobody when asked (root only).
    static std::unique_ptr<QProcess> run(const QStringList& arguments, bool asNobody = false) {
        auto probe = std::make_unique<QProcess>();
        probe->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (asNobody) {
            probe->start(QStringLiteral("setpriv"),
                         QStringList{QStringLiteral("--reuid=nobody"),
                                     QStringLiteral("--regid=nogroup"),
                                     QStringLiteral("--clear-groups"),
                                     QStringLiteral(MIVO_SINGLE_INSTANCE_PROBE)} +
                             arguments);
        } else {
            probe->start(QStringLiteral(MIVO_SINGLE_INSTANCE_PROBE), arguments);
        }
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
                      HandedOverLink{"spaces", "mivo-crm://notes/a b open x"},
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


// --- Other local users and misbehaving clients ----------------------------------------------

// The descriptors a process has open now.
int openDescriptors(qint64 processId) {
    return static_cast<int>(QDir(QStringLiteral("/proc/%1/fd").arg(processId))
                                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                                .size());
}

// Lets the process open `room` descriptors more than it has now.
bool limitDescriptors(qint64 processId, int room) {
    const int open = openDescriptors(processId);
    return open > 0 &&
           QProcess::execute(QStringLiteral("prlimit"),
                             {QStringLiteral("--pid"), QString::number(processId),
                              QStringLiteral("--nofile=%1").arg(open + room)}) == 0;
}

// Another local user is played by nobody, through setpriv; only root can do that. CI runs as
// root, so this fails there rather than passing unseen.
void requireRoot() {
    ASSERT_EQ(::geteuid(), 0u) << "needs root to act as a second local user (setpriv)";
}

// A folder both users may write in, as /tmp is, so that a name there can be taken first.
class SharedFolderTest : public SingleInstanceTest {
protected:
    void SetUp() override {
        requireRoot();
        ASSERT_TRUE(QFile::setPermissions(m_folder.path(), QFile::Permissions(0x7777)));
    }
};

// Fault guarded against: a running program that takes a message from any local user, so a
// neighbour can open links in the user's window and bring it forward at will.
TEST_F(SharedFolderTest, AMessageFromAnotherUserIsNotHeard) {
    auto first = start();
    ASSERT_EQ(outcomeOf(*first).toStdString(), "first");
    // As if the folder's rights had let the neighbour in: the socket alone must hold.
    ASSERT_TRUE(QFile::setPermissions(serverName(), QFile::Permissions(0x7777)));

    auto neighbour = run({QStringLiteral("send"), serverName(), QStringLiteral("mivo-crm://x")},
                         true);
    ASSERT_TRUE(neighbour->waitForFinished(kWaitMs));
    EXPECT_EQ(outcomeOf(*neighbour).toStdString(), "connected") << "the neighbour was kept out";

    auto own = start(10000, QStringLiteral("mivo-crm://leads/1"));
    EXPECT_EQ(outcomeOf(*own).toStdString(), "handed-over");
    EXPECT_EQ(nextLine(*first).toStdString(), "activated");
    EXPECT_EQ(nextLine(*first).toStdString(), "link [\"mivo-crm://leads/1\"]")
        << "the neighbour's link was taken";
    stop(*first);
}

// Fault guarded against: a start that hands its link to whoever listens under the name (the
// neighbour created lock and socket first) and reports success.
TEST_F(SharedFolderTest, AStartDoesNotHandItsLinkToAnotherUsersProgram) {
    // The neighbour took both names first: the lock (held here on its behalf) and the socket,
    // where it takes whatever comes.
    QLockFile taken(lockFile());
    ASSERT_TRUE(taken.tryLock(0));
    auto neighbour = run({QStringLiteral("listen"), serverName()}, true);
    ASSERT_EQ(outcomeOf(*neighbour).toStdString(), "listening");

    auto own = start(500, QStringLiteral("mivo-crm://leads/secret"));
    EXPECT_EQ(outcomeOf(*own).toStdString(), "unanswered");
    ASSERT_TRUE(own->waitForFinished(kWaitMs));
    EXPECT_EQ(own->exitCode(), 1);
    neighbour->waitForReadyRead(500);
    EXPECT_EQ(neighbour->readAll().toStdString(), "") << "the neighbour got the message";
    stop(*neighbour);
}

// Fault guarded against: idle connections that stay open for good, each holding a descriptor
// of the running program, until accepting fails and the listening ends for the rest of the
// run, so every later start waits 10 s and fails.
TEST_F(SingleInstanceTest, ManyIdleConnectionsDoNotEndTheHandOver) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4096);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    auto first = start();
    ASSERT_EQ(outcomeOf(*first).toStdString(), "first");
    // Less room than the connections need, as in the program, whose engine holds hundreds.
    ASSERT_TRUE(limitDescriptors(first->processId(), 64));

    std::vector<int> idle;
    for (int i = 0; i < 996; ++i) {
        const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(descriptor, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = serverName().toLocal8Bit();
        std::memcpy(address.sun_path, path.constData(), path.size());
        if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(descriptor);
            continue;
        }
        idle.push_back(descriptor);
    }

    auto later = start(10000, QStringLiteral("mivo-crm://leads/1"));
    EXPECT_EQ(outcomeOf(*later).toStdString(), "handed-over");
    EXPECT_EQ(nextLine(*first).toStdString(), "activated");
    EXPECT_EQ(nextLine(*first).toStdString(), "link [\"mivo-crm://leads/1\"]");
    for (int descriptor : idle) {
        ::close(descriptor);
    }
    stop(*first);
}

// Fault guarded against: a connection that says nothing held open for good, and more open at
// once than the program bounds.
TEST_F(SingleInstanceTest, IdleConnectionsAreBoundedAndEndAtTheirDeadline) {
    auto first = start();
    ASSERT_EQ(outcomeOf(*first).toStdString(), "first");
    constexpr int kConnections = 20;
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < kConnections; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(serverName());
        ASSERT_TRUE(idle.back()->waitForConnected(kWaitMs));
    }
    const auto dropped = [&] {
        return std::count_if(idle.begin(), idle.end(), [](const auto& socket) {
            socket->waitForReadyRead(0);
            return socket->state() != QLocalSocket::ConnectedState;
        });
    };
    QDeadlineTimer soon(1000);
    while (!soon.hasExpired() && dropped() < kConnections - 8) {
        QThread::msleep(20);
    }
    EXPECT_GE(dropped(), kConnections - 8) << "more connections kept open than the bound";
    EXPECT_LT(dropped(), kConnections) << "the connections within the bound were dropped at once";

    QDeadlineTimer deadline(4000);
    while (!deadline.hasExpired() && dropped() < kConnections) {
        QThread::msleep(50);
    }
    EXPECT_EQ(dropped(), kConnections) << "idle connections outlived their deadline";
    stop(*first);
}

// Fault guarded against: one failed accept (no descriptor left) ending the listening for the
// rest of the run.
TEST_F(SingleInstanceTest, AFailedAcceptDoesNotEndTheListening) {
    auto first = start();
    ASSERT_EQ(outcomeOf(*first).toStdString(), "first");
    // Room for two more descriptors: the third connection's accept fails.
    ASSERT_TRUE(limitDescriptors(first->processId(), 2));
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(serverName());
        ASSERT_TRUE(idle.back()->waitForConnected(kWaitMs));
    }
    auto later = start(10000, QStringLiteral("mivo-crm://leads/1"));
    EXPECT_EQ(outcomeOf(*later).toStdString(), "handed-over");
    EXPECT_EQ(nextLine(*first).toStdString(), "activated") << "the listening ended";
    EXPECT_EQ(nextLine(*first).toStdString(), "link [\"mivo-crm://leads/1\"]");
    stop(*first);
}

// --- Where the channel lives ---------------------------------------------------------------

struct FolderCase {
    const char* name;
    // The runtime folder's mode, or 0 for no XDG_RUNTIME_DIR.
    int runtimeMode;
    // The channel folder inside the program's own folder exists beforehand with this mode.
    int ownChannelMode;
    bool ownChannelIsNobodys;
    // Where the socket must be: "runtime", "own" or "none".
    const char* expected;
};

class ChannelFolder : public ::testing::TestWithParam<FolderCase> {};

// Fault guarded against: lock and socket under fixed names in a folder another local user can
// write to, where that user can create them first.
TEST_P(ChannelFolder, OnlyAFolderOfTheUserAloneHoldsTheChannel) {
    const FolderCase& row = GetParam();
    if (row.ownChannelIsNobodys) {
        requireRoot();
    }
    QTemporaryDir home;
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    const QString data = home.filePath(QStringLiteral("data"));
    const QString own = data + QStringLiteral("/Mivo CRM/Mivo CRM Desktop");
    const QString channel = own + QStringLiteral("/run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    if (row.runtimeMode != 0) {
        ASSERT_EQ(::chmod(runtime.toLocal8Bit().constData(), row.runtimeMode), 0);
    }
    if (row.ownChannelMode != 0) {
        ASSERT_TRUE(QDir().mkpath(channel));
        ASSERT_EQ(::chmod(channel.toLocal8Bit().constData(), row.ownChannelMode), 0);
        if (row.ownChannelIsNobodys) {
            ASSERT_EQ(::chown(channel.toLocal8Bit().constData(), 65534, 65534), 0);
        }
    }

    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    if (row.runtimeMode != 0) {
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    } else {
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    }
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(MIVO_SINGLE_INSTANCE_PROBE), {QStringLiteral("address")});
    ASSERT_TRUE(probe.waitForFinished(kWaitMs));
    const QStringList lines =
        QString::fromLocal8Bit(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());

    const std::string expected = row.expected;
    if (expected == "none") {
        EXPECT_EQ(lines.constFirst().toStdString(), "none");
        return;
    }
    ASSERT_EQ(lines.size(), 2);
    const QString folder = expected == "runtime" ? runtime : channel;
    EXPECT_EQ(QFileInfo(lines[1]).absolutePath().toStdString(), folder.toStdString());
    struct stat status {};
    ASSERT_EQ(::lstat(folder.toLocal8Bit().constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_EQ(status.st_uid, ::geteuid());
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ChannelFolder,
    ::testing::Values(FolderCase{"privateRuntimeFolder", 0700, 0, false, "runtime"},
                      FolderCase{"noRuntimeFolder", 0, 0, false, "own"},
                      FolderCase{"runtimeFolderOpenToAll", 0777, 0, false, "own"},
                      FolderCase{"runtimeFolderReadableByGroup", 0750, 0, false, "own"},
                      FolderCase{"ownChannelFolderNarrowed", 0, 0755, false, "own"},
                      FolderCase{"ownChannelFolderOfAnotherUser", 0, 0777, true, "none"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The desktop's signals on a real process: the first asks for a close, the second of the same
// kind ends a close that hangs.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>

#include <csignal>
#include <memory>

namespace {

constexpr int kWaitMs = 15000;

struct SignalCase {
    const char* name;
    int number;
};

// The name generator below appends the case name to each test name, which lets a failure show
// which signal it concerns, and GetParam().number is the signal to send.
class TerminationSignal : public ::testing::TestWithParam<SignalCase> {
protected:
    // Waits for "ready" because a signal that arrives before the probe has installed its handling
    // would end it by default action. EXPECT is used since ASSERT cannot return from a function
    // with a result.
    std::unique_ptr<QProcess> start(const QString& mode) {
        auto probe = std::make_unique<QProcess>();
        probe->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe->start(QStringLiteral(MIVO_TERMINATION_PROBE), {mode});
        EXPECT_TRUE(probe->waitForStarted(kWaitMs));
        EXPECT_EQ(nextLine(*probe), "ready");
        return probe;
    }

    // The state check ends the wait early when the probe has died; the line then read is empty and
    // fails the comparison.
    static QString nextLine(QProcess& probe) {
        const QDeadlineTimer deadline(kWaitMs);
        while (!probe.canReadLine() && !deadline.hasExpired() &&
               probe.state() == QProcess::Running) {
            probe.waitForReadyRead(100);
        }
        return QString::fromLatin1(probe.readLine()).trimmed();
    }

    static void send(QProcess& probe, int number) {
        ASSERT_EQ(::kill(static_cast<pid_t>(probe.processId()), number), 0);
    }

    // Runs after a failed ASSERT too, so a hanging probe does not outlive its test.
    void TearDown() override {
        if (m_running) {
            m_running->kill();
            m_running->waitForFinished(kWaitMs);
        }
    }

    std::unique_ptr<QProcess> m_running;
};

TEST_P(TerminationSignal, FirstClosesAndTheProcessEndsWithZero) {
    // The probe compares its argument with "hang" alone, so this word selects the normal close.
    m_running = start(QStringLiteral("close"));
    send(*m_running, GetParam().number);
    EXPECT_EQ(nextLine(*m_running), QStringLiteral("received %1").arg(GetParam().number));
    ASSERT_TRUE(m_running->waitForFinished(kWaitMs));
    EXPECT_EQ(m_running->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_running->exitCode(), 0);
}

TEST_P(TerminationSignal, SecondEndsAHangingCloseAtOnce) {
    m_running = start(QStringLiteral("hang"));
    send(*m_running, GetParam().number);
    // The line must be read before the second signal goes out: two pending signals of the same
    // kind merge into one.
    ASSERT_EQ(nextLine(*m_running), QStringLiteral("received %1").arg(GetParam().number));
    send(*m_running, GetParam().number);
    ASSERT_TRUE(m_running->waitForFinished(5000)) << "the second signal did not end it";
    EXPECT_EQ(m_running->exitStatus(), QProcess::CrashExit);
    // Killed by the signal itself, as the desktop expects of a process that will not close.
    EXPECT_EQ(m_running->exitCode(), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(DesktopSignals, TerminationSignal,
                         ::testing::Values(SignalCase{"Logout", SIGTERM},
                                           SignalCase{"CtrlC", SIGINT},
                                           SignalCase{"TerminalClosed", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

/*
 * Runs a private dbus-daemon and a helper process as children and blocks the calling thread until
 * they answer or kWaitMs passes. The helper talks in lines: one "ready" after its start, then one
 * "done" line per command, so a send is a round trip. Build the bus first, because the helper
 * inherits its address through the environment.
 */
#include "system_bus.h"

#include <QDeadlineTimer>

#include <cstdlib>

namespace mivo::testing {
namespace {

constexpr int kWaitMs = 15000;

} // namespace

PrivateSystemBus::PrivateSystemBus() {
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=" MIVO_SYSTEM_BUS_CONFIG),
                    QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!m_daemon.waitForStarted(kWaitMs) || !m_daemon.waitForReadyRead(kWaitMs)) {
        return;
    }
    // When the start fails or nothing is printed in time, this point is not reached: the address
    // stays empty and the environment is untouched.
    m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    setenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8().constData(), 1);
}

PrivateSystemBus::~PrivateSystemBus() {
    m_daemon.kill();
    m_daemon.waitForFinished(kWaitMs);
}

SystemServiceStandIn::SystemServiceStandIn(const QStringList& arguments) {
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(MIVO_SYSTEM_BUS_STANDIN_PATH), arguments);
    m_ready = m_process.waitForStarted(kWaitMs) && waitForLine("ready");
}

SystemServiceStandIn::~SystemServiceStandIn() {
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(kWaitMs)) {
        m_process.kill();
        m_process.waitForFinished(kWaitMs);
    }
}

bool SystemServiceStandIn::send(const QString& command) {
    m_process.write((command + QLatin1Char('\n')).toUtf8());
    return m_process.waitForBytesWritten(kWaitMs) && waitForLine("done " + command.toUtf8());
}

bool SystemServiceStandIn::waitForLine(const QByteArray& line) {
    const QDeadlineTimer deadline(kWaitMs);
    while (!deadline.hasExpired()) {
        while (m_process.canReadLine()) {
            if (m_process.readLine().trimmed() == line) {
                return true;
            }
        }
        // Checked after the buffered lines are drained, so a match printed just before the child
        // exits still counts.
        if (m_process.state() == QProcess::NotRunning) {
            return false;
        }
        m_process.waitForReadyRead(100);
    }
    return false;
}

} // namespace mivo::testing

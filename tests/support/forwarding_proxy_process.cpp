/*
 * Starts the Python proxy as a child and reads its standard output as lines. The first line
 * announces the port, and later ones are JSON records of requests. Bytes not yet consumed stay in
 * m_pending, which the constructor hands on to seen(), so records that arrive together with the
 * first line are kept.
 */
#include "forwarding_proxy_process.h"

namespace mivo::testing {

ForwardingProxyProcess::ForwardingProxyProcess(const Options& options)
    : m_process(std::make_unique<QProcess>()), m_listen(options.listen) {
    QStringList arguments{QStringLiteral(MIVO_FORWARDING_PROXY), QStringLiteral("--listen"),
                          options.listen};
    if (options.login) {
        arguments << QStringLiteral("--login") << *options.login;
    }
    for (const QString& name : options.names) {
        arguments << QStringLiteral("--map") << name;
    }
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral("python3"), arguments);
    if (!m_process->waitForStarted(10000)) {
        return;
    }
    // Output may come in pieces, so reading goes on until a full line is there, the child ends or
    // 10 seconds pass without output.
    while (!m_pending.contains('\n') && m_process->waitForReadyRead(10000)) {
        m_pending += m_process->readAllStandardOutput();
    }
    const qsizetype end = m_pending.indexOf('\n');
    const QByteArray first = m_pending.left(end);
    m_pending.remove(0, end + 1);
    if (first.startsWith("listening ")) {
        // "listening 40123" gives 40123; without such a line the port stays 0 and running() is
        // false.
        m_port = first.mid(10).toInt();
    }
}

ForwardingProxyProcess::~ForwardingProxyProcess() {
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

QByteArray ForwardingProxyProcess::address() const {
    return QStringLiteral("http://%1:%2").arg(m_listen).arg(m_port).toUtf8();
}

std::vector<nlohmann::json> ForwardingProxyProcess::seen() {
    // Takes only what has arrived, without waiting for more.
    m_pending += m_process->readAllStandardOutput();
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        m_seen.push_back(nlohmann::json::parse(m_pending.left(end).toStdString(), nullptr, false));
        m_pending.remove(0, end + 1);
    }
    // The whole history is returned, so a later call repeats the earlier requests.
    return m_seen;
}

std::vector<nlohmann::json> ForwardingProxyProcess::seen(std::string_view method,
                                                         std::string_view target) {
    std::vector<nlohmann::json> found;
    for (const auto& request : seen()) {
        if (request.value("method", "") == method &&
            request.value("target", "").find(target) != std::string::npos) {
            found.push_back(request);
        }
    }
    return found;
}

} // namespace mivo::testing

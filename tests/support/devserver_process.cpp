/*
 * Runs the server as a child process and learns its origin from the line it prints once it
 * listens. The other methods build on that origin: restart reuses its port, and control sends
 * requests to it.
 */
#include "devserver_process.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>

namespace mivo::testing {

DevServerProcess::DevServerProcess(const QString& token) : m_token(token) {
    start(0);
}

bool DevServerProcess::start(int port) {
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(QStringLiteral(MIVO_DEVSERVER_PATH));
    m_process->setArguments({"--port", QString::number(port), "--token", m_token});
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->start();
    if (!m_process->waitForStarted(10000)) {
        return false;
    }
    // Collected across reads, as the announcement may arrive in pieces.
    QByteArray output;
    static const QRegularExpression listening(QStringLiteral("listening on (http://\\S+)"));
    // At most 100 waits of 100 ms, about ten seconds; output ends a wait early.
    for (int i = 0; i < 100; ++i) {
        m_process->waitForReadyRead(100);
        output += m_process->readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            m_origin = QUrl(match.captured(1));
            return true;
        }
    }
    return false;
}

DevServerProcess::~DevServerProcess() {
    stop();
}

void DevServerProcess::stop() {
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        // Five seconds to end by itself, then it is killed.
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
}

bool DevServerProcess::restart() {
    stop();
    // Copied because start overwrites the origin; the old port must also be free again, so stop
    // runs first.
    const QUrl before = m_origin;
    return start(before.port()) && m_origin == before;
}

QUrl DevServerProcess::url(const QString& pathAndQuery) const {
    return QUrl(m_origin.toString() + pathAndQuery);
}

QByteArray DevServerProcess::control(const QString& pathAndQuery, const QByteArray& postBody) const {
    QNetworkAccessManager manager;
    QNetworkRequest request(url(pathAndQuery));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // The default argument is null and means GET; an empty but non-null body is still posted.
    QNetworkReply* reply =
        postBody.isNull() ? manager.get(request) : manager.post(request, postBody);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait after ten seconds even without an answer; the body is then whatever has
    // arrived.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    delete reply;
    return body;
}

} // namespace mivo::testing

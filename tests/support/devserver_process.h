#pragma once

#include <QProcess>
#include <QUrl>

#include <memory>

namespace mivo::testing {

// The stand-in CRM server as a child process on a free loopback port.
class DevServerProcess {
public:
    // Starts it and waits until it listens; the origin is then known.
    explicit DevServerProcess(const QString& token);
    ~DevServerProcess();

    // The server goes away, as a CRM out of reach does; a restart comes back on the same
    // origin, with a fresh state.
    void stop();
    bool restart();

    bool running() const { return m_origin.isValid(); }
    QUrl origin() const { return m_origin; }
    QUrl url(const QString& pathAndQuery) const;
    // Plain GET or POST on the server's test controls; answers the body.
    QByteArray control(const QString& pathAndQuery, const QByteArray& postBody = {}) const;

private:
    bool start(int port);

    QString m_token;
    std::unique_ptr<QProcess> m_process;
    QUrl m_origin;
};

} // namespace mivo::testing

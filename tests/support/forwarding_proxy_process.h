#pragma once

#include <nlohmann/json.hpp>

#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace mivo::testing {

// forwarding_proxy.py as a child process on a free loopback port: a real proxy that forwards
// plain requests and tunnels CONNECT, optionally asking for a Basic login.
class ForwardingProxyProcess {
public:
    struct Options {
        std::optional<QString> login;   // "user:password" the proxy asks for
        QStringList names;              // "host=address:port": reached only through the proxy
        QString listen = QStringLiteral("127.0.0.1");
    };

    explicit ForwardingProxyProcess(const Options& options);
    ~ForwardingProxyProcess();

    bool running() const { return m_port != 0; }
    // "http://address:port", as http_proxy takes it.
    QByteArray address() const;
    // Every request the proxy saw so far, in order: method, target, login, answer.
    std::vector<nlohmann::json> seen();
    // Those of them with that method whose target contains the text.
    std::vector<nlohmann::json> seen(std::string_view method, std::string_view target);

private:
    std::unique_ptr<QProcess> m_process;
    QString m_listen;
    int m_port = 0;
    QByteArray m_pending;
    std::vector<nlohmann::json> m_seen;
};

} // namespace mivo::testing

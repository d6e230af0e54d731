#include "dev_server.h"

#include "crm_pages.h"

#include <sys/socket.h>

#include <iostream>
#include <thread>

namespace devserver {
namespace {

// Every hung or delayed request and every keep-alive connection of the browser holds one
// worker, so the pool is far larger than httplib's default of about eight.
constexpr std::size_t kWorkerThreads = 64;
constexpr std::size_t kMaxBodyBytes = 8 * 1024 * 1024;

bool isLoopback(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" ||
           address.rfind("::ffff:127.", 0) == 0;
}

} // namespace

DevServer::DevServer(ServerConfig config)
    : m_config(std::move(config)), m_received(m_config.stateFile) {
    m_server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    m_server.set_payload_max_length(kMaxBodyBytes);
    // httplib's default adds SO_REUSEPORT, which lets a second server share a busy port and
    // take part of its connections; a busy port must fail to bind instead.
    m_server.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    addHooks();
    addPageRoutes();
    addDesktopRoutes();
    addWritingRoutes();
    addApiRoutes();
    addControlRoutes();
}

bool DevServer::stateFileWritable() const {
    return m_config.stateFile.empty() || m_received.stateFileOpen();
}

int DevServer::bind(const std::string& host, int port) {
    if (port == 0) {
        m_port = m_server.bind_to_any_port(host);
    } else {
        m_port = m_server.bind_to_port(host, port) ? port : -1;
    }
    return m_port;
}

bool DevServer::listen() {
    // Paired with stop(): whichever comes second sees the other's flag.
    m_listenStarted = true;
    if (m_stopRequested) {
        m_listenFinished = true;
        return true;
    }
    const bool served = m_server.listen_after_bind();
    m_listenFinished = true;
    return served || m_stopRequested;
}

void DevServer::stop() {
    m_stopRequested = true;
    m_controls.stop();
    if (!m_listenStarted || m_stopIssued.exchange(true)) {
        return;
    }
    // httplib ignores stop() until its accept loop runs and must not be stopped twice.
    while (!m_listenFinished) {
        if (m_server.is_running()) {
            m_server.stop();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string DevServer::otherOrigin(const httplib::Request& req) const {
    const auto host = req.get_header_value("Host");
    const auto colon = host.rfind(':');
    const auto name = host.substr(0, colon);
    const auto port = colon == std::string::npos ? std::to_string(m_port) : host.substr(colon + 1);
    return std::string("http://") + (name == "localhost" ? "127.0.0.1" : "localhost") + ":" + port;
}

std::string DevServer::redacted(std::string text) const {
    const auto& token = m_config.token;
    for (auto at = text.find(token); !token.empty() && at != std::string::npos;
         at = text.find(token, at)) {
        text.replace(at, token.size(), "[token]");
    }
    return text;
}

void DevServer::addHooks() {
    m_server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (req.path.rfind("/__control/", 0) == 0 && !isLoopback(req.remote_addr)) {
            res.status = 403;
            res.set_content("{\"message\":\"controls answer loopback clients only\"}",
                            "application/json");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // httplib calls this for every status from 400 up; answers that have a body keep it.
    const httplib::Server::HandlerWithResponse fillErrorBody = [](const httplib::Request&,
                                                                  httplib::Response& res) {
        if (!res.body.empty()) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        res.set_content(res.status == 404 ? notFoundPage() : statusPage(res.status),
                        "text/html; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    };
    m_server.set_error_handler(fillErrorBody);

    m_server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        if (req.path.rfind("/__control/", 0) == 0) {
            return;
        }
        const auto path = redacted(req.path);
        m_requestLog.add({utcTimestamp(), req.method, path, res.status,
                          redacted(req.get_header_value("User-Agent"))});
        if (m_config.logRequests) {
            std::cerr << req.method << ' ' << path << ' ' << res.status << '\n';
        }
    });
}

} // namespace devserver

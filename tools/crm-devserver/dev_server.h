#pragma once

#include "endpoint.h"
#include "endpoint_controls.h"
#include "received_store.h"
#include "request_log.h"
#include "session_store.h"

#include <httplib.h>

#include <atomic>
#include <string>

namespace devserver {

struct ServerConfig {
    std::string token;
    std::string stateFile;
    bool logRequests = false;
};

// The stand-in CRM server: pages, the two API endpoints, the admin page and the test
// controls, on one httplib server.
class DevServer {
public:
    explicit DevServer(ServerConfig config);

    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Port 0 picks a free port. Returns the bound port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); false when serving failed.
    bool listen();
    // Safe from any thread and more than once, also before listen() has started.
    void stop();

    bool stateFileWritable() const;

private:
    void addPageRoutes();
    // Pages for the desktop window's own features: notifications, find, downloads.
    void addDesktopRoutes();
    // A page to write in: spelling and the context menu.
    void addWritingRoutes();
    void addApiRoutes();
    void addControlRoutes();
    void addHooks();

    void answerApi(Endpoint endpoint, const httplib::Request& req, httplib::Response& res);
    std::string otherOrigin(const httplib::Request& req) const;
    std::string redacted(std::string text) const;

    ServerConfig m_config;
    httplib::Server m_server;
    SessionStore m_sessions;
    ReceivedStore m_received;
    EndpointControls m_controls;
    RequestLog m_requestLog;
    int m_port = -1;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_listenStarted{false};
    std::atomic<bool> m_listenFinished{false};
    std::atomic<bool> m_stopIssued{false};
};

} // namespace devserver

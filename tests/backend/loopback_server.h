#pragma once

#include <QUrl>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace mivo::testing {

struct TestCertificates;

// One request as the server saw it.
struct ReceivedRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // Every value of the header, matched without regard to case.
    std::vector<std::string> values(std::string_view name) const;
};

// An HTTP(S) server on 127.0.0.1 with a free port, serving on its own thread. Every POST and
// GET is recorded and answered with the set status, except:
//   /hop/N     redirects to /hop/N-1 while N > 0 (a redirect chain of N hops);
//   /elsewhere answers 307 to the location given with redirectElsewhere().
class LoopbackServer {
public:
    LoopbackServer();                                              // plain HTTP
    explicit LoopbackServer(const TestCertificates& certificates); // HTTPS
    ~LoopbackServer();

    QUrl origin() const;
    QUrl url(const QString& path) const;

    void answerWith(int status, std::vector<std::pair<std::string, std::string>> headers = {});
    // The status of the /hop/N answers (307 unless set) and how long each takes.
    void redirectWith(int status, std::chrono::milliseconds delay = {});
    void redirectElsewhere(const QUrl& location);
    // Requests that arrive from now on get no answer until release().
    void holdAnswers();
    // Requests that arrive from now on get their status and half the body; the rest waits
    // for release().
    void stallBodies();
    void release();
    // Stops answering and closes the port; later connections are refused.
    void stop();

    std::vector<ReceivedRequest> requests() const;
    std::size_t requestCount() const;
    // Runs the Qt event loop until that many requests have arrived; false after 5 s.
    bool waitForRequests(std::size_t count) const;
    // Requests whose answer is held or stalled right now.
    std::size_t waiting() const;

private:
    enum class Mode { Answer, Hold, StallBody };
    void start(std::unique_ptr<httplib::Server> server);
    void waitForRelease(std::unique_lock<std::mutex>& lock);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::string m_scheme;

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::vector<ReceivedRequest> m_requests;
    int m_status = 201;
    std::vector<std::pair<std::string, std::string>> m_answerHeaders;
    std::string m_elsewhere;
    int m_redirectStatus = 307;
    std::chrono::milliseconds m_hopDelay{};
    Mode m_mode = Mode::Answer;
    std::size_t m_releases = 0;
    std::size_t m_waiting = 0;
    bool m_stopping = false;
};

// A port on 127.0.0.1 that is taken but not listened on: connections to it are refused.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    QUrl url(const QString& path) const;

private:
    int m_socket = -1;
    int m_port = 0;
};

// A raw server on 127.0.0.1 that reads each request whole and then drops the connection
// without a byte of answer: with a reset (SO_LINGER 0, so the close sends RST) or a clean close.
class DroppingServer {
public:
    enum class Drop { Reset, Close };
    explicit DroppingServer(Drop drop);
    ~DroppingServer();
    DroppingServer(const DroppingServer&) = delete;
    DroppingServer& operator=(const DroppingServer&) = delete;
    QUrl url(const QString& path) const;
    // Requests that arrived whole.
    std::size_t requestCount() const { return m_requests; }

private:
    void serve();

    Drop m_drop;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<std::size_t> m_requests{0};
    std::thread m_thread;
};

} // namespace mivo::testing

#include "loopback_server.h"

#include "test_certificates.h"

#include <httplib.h>

#include <QTest>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mivo::testing {
namespace {

constexpr char kAnswerBody[] = R"({"message":"ok"})";

bool sameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// Reads one request, head and Content-Length body; false when the peer went first.
bool readWholeRequest(int connection) {
    std::string text;
    char buffer[4096];
    std::size_t wanted = std::string::npos;
    // npos means the head is not complete yet, so the loop runs until the blank line is found and
    // then until the body is in. With the blank line at index 60 and a Content-Length of 5,
    // `wanted` becomes 60 + 4 + 5 = 69 bytes.
    while (wanted == std::string::npos || text.size() < wanted) {
        const ssize_t count = ::read(connection, buffer, sizeof buffer);
        if (count <= 0)
            return false;
        text.append(buffer, static_cast<std::size_t>(count));
        const std::size_t headEnd = text.find("\r\n\r\n");
        if (wanted == std::string::npos && headEnd != std::string::npos) {
            std::size_t length = 0;
            std::size_t lineStart = text.find("\r\n") + 2;
            while (lineStart < headEnd) {
                const std::size_t lineEnd = text.find("\r\n", lineStart);
                const std::string_view line(text.data() + lineStart, lineEnd - lineStart);
                constexpr std::string_view name = "content-length:";
                // strtoul skips the blank after the colon and stops at the carriage return.
                // Without the header `length` stays 0 and the request ends with its head.
                if (line.size() > name.size() && sameName(line.substr(0, name.size()), name))
                    length = std::strtoul(line.data() + name.size(), nullptr, 10);
                lineStart = lineEnd + 2;
            }
            wanted = headEnd + 4 + length;
        }
    }
    return true;
}

} // namespace

std::vector<std::string> ReceivedRequest::values(std::string_view name) const {
    std::vector<std::string> found;
    for (const auto& [key, value] : headers) {
        if (sameName(key, name))
            found.push_back(value);
    }
    return found;
}

LoopbackServer::LoopbackServer() : m_scheme("http") {
    start(std::make_unique<httplib::Server>());
}

LoopbackServer::LoopbackServer(const TestCertificates& certificates) : m_scheme("https") {
    start(std::make_unique<httplib::SSLServer>(certificates.serverCertificate.c_str(),
                                               certificates.serverKey.c_str()));
}

void LoopbackServer::start(std::unique_ptr<httplib::Server> server) {
    m_server = std::move(server);
    // One request per connection: no worker lingers in keep-alive when the server stops.
    m_server->set_keep_alive_max_count(1);
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        // Requests are handled one at a time except where the lock is given up below, so a test
        // can still change settings or count requests during a delay or a hold.
        std::unique_lock lock(m_mutex);
        ReceivedRequest received{request.method, request.path, {}, request.body};
        for (const auto& [name, value] : request.headers) {
            // httplib files the peer's address among the headers.
            if (!name.starts_with("REMOTE_") && !name.starts_with("LOCAL_")) {
                received.headers.emplace_back(name, value);
            }
        }
        m_requests.push_back(std::move(received));
        if (request.path.starts_with("/hop/")) {
            // /hop/2 answers with Location /hop/1; /hop/0 falls through to the ordinary answer and
            // ends the chain.
            const int hops = std::stoi(request.path.substr(5));
            if (hops > 0) {
                const auto delay = m_hopDelay;
                lock.unlock();
                std::this_thread::sleep_for(delay);
                lock.lock();
                response.status = m_redirectStatus;
                response.set_header("Location", "/hop/" + std::to_string(hops - 1));
                return;
            }
        } else if (request.path == "/elsewhere") {
            response.status = 307;
            response.set_header("Location", m_elsewhere);
            return;
        }
        response.status = m_status;
        for (const auto& [name, value] : m_answerHeaders)
            response.set_header(name, value);
        switch (m_mode) {
        case Mode::Answer:
            response.set_content(kAnswerBody, "application/json");
            return;
        case Mode::Hold:
            waitForRelease(lock);
            response.set_content(kAnswerBody, "application/json");
            return;
        case Mode::StallBody:
            // httplib calls this after the handler has returned and its lock is gone, so it takes
            // its own. The body is 16 bytes: the call at offset 0 sends bytes 0 to 7 without
            // waiting, the call at offset 8 waits and then sends the rest.
            response.set_content_provider(
                sizeof kAnswerBody - 1, "application/json",
                [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    if (offset > 0) {
                        std::unique_lock inner(m_mutex);
                        waitForRelease(inner);
                    }
                    const std::size_t half = (sizeof kAnswerBody - 1) / 2;
                    const std::size_t end = offset == 0 ? half : sizeof kAnswerBody - 1;
                    return sink.write(kAnswerBody + offset, end - offset);
                });
            return;
        }
    };
    m_server->Post(".*", handler);
    m_server->Get(".*", handler);
    // Binding before the thread starts fixes m_port before the constructor returns. Waiting for
    // is_running() below means that a stop() right after construction meets a running server.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([server = m_server.get()] { server->listen_after_bind(); });
    while (!m_server->is_running())
        std::this_thread::yield();
}

LoopbackServer::~LoopbackServer() {
    stop();
}

// Callers hold the lock; the wait gives it up and takes it back. Comparing a counter, not m_mode,
// frees the waiters even if holdAnswers() is called again before they wake: one that began at 3
// goes on once the count is 4. A release made before the wait began does not end it.
void LoopbackServer::waitForRelease(std::unique_lock<std::mutex>& lock) {
    const std::size_t ticket = m_releases;
    ++m_waiting;
    m_released.wait(lock, [&] { return m_releases != ticket || m_stopping; });
    --m_waiting;
}

QUrl LoopbackServer::origin() const {
    return QUrl(
        QStringLiteral("%1://127.0.0.1:%2").arg(QString::fromStdString(m_scheme)).arg(m_port));
}

QUrl LoopbackServer::url(const QString& path) const {
    QUrl url = origin();
    url.setPath(path);
    return url;
}

void LoopbackServer::answerWith(int status,
                                std::vector<std::pair<std::string, std::string>> headers) {
    std::lock_guard lock(m_mutex);
    m_status = status;
    m_answerHeaders = std::move(headers);
}

void LoopbackServer::redirectWith(int status, std::chrono::milliseconds delay) {
    std::lock_guard lock(m_mutex);
    m_redirectStatus = status;
    m_hopDelay = delay;
}

void LoopbackServer::redirectElsewhere(const QUrl& location) {
    std::lock_guard lock(m_mutex);
    m_elsewhere = location.toString().toStdString();
}

void LoopbackServer::holdAnswers() {
    std::lock_guard lock(m_mutex);
    m_mode = Mode::Hold;
}

void LoopbackServer::stallBodies() {
    std::lock_guard lock(m_mutex);
    m_mode = Mode::StallBody;
}

void LoopbackServer::release() {
    {
        std::lock_guard lock(m_mutex);
        m_mode = Mode::Answer;
        ++m_releases;
    }
    m_released.notify_all();
}

// Waiters are woken first because the serving thread ends only after httplib's workers do, so
// join() would hang on a handler still in waitForRelease(). A second call, such as the
// destructor's after a test's own, finds nothing to join.
void LoopbackServer::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_released.notify_all();
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

std::vector<ReceivedRequest> LoopbackServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::size_t LoopbackServer::requestCount() const {
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

std::size_t LoopbackServer::waiting() const {
    std::lock_guard lock(m_mutex);
    return m_waiting;
}

bool LoopbackServer::waitForRequests(std::size_t count) const {
    // A request counts as soon as it is recorded, so a true result does not mean that the client
    // has its answer.
    return QTest::qWaitFor([&] { return requestCount() >= count; }, 5000);
}

RefusingPort::RefusingPort() : m_socket(::socket(AF_INET, SOCK_STREAM, 0)) {
    // Port 0 in the zeroed address lets the system pick a free port, which getsockname() reads
    // back. The socket stays open so that nobody else can take the port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        m_port = ntohs(address.sin_port);
    }
}

RefusingPort::~RefusingPort() {
    if (m_socket >= 0)
        ::close(m_socket);
}

QUrl RefusingPort::url(const QString& path) const {
    QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
    url.setPath(path);
    return url;
}

DroppingServer::DroppingServer(Drop drop)
    : m_drop(drop), m_socket(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
        ::listen(m_socket, 8) == 0) {
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
}

DroppingServer::~DroppingServer() {
    // Wakes the blocked accept().
    ::shutdown(m_socket, SHUT_RDWR);
    if (m_thread.joinable())
        m_thread.join();
    // The thread is joined before the close, or serve() could use a descriptor number that has
    // since been given to another socket.
    if (m_socket >= 0)
        ::close(m_socket);
}

void DroppingServer::serve() {
    for (;;) {
        const int connection = ::accept(m_socket, nullptr, nullptr);
        if (connection < 0)
            return;
        // The request is read to its end because closing with unread bytes would itself send a
        // reset on Linux, also for Drop::Close. Counting before the drop means a client that sees
        // the drop finds the count up to date.
        if (readWholeRequest(connection))
            ++m_requests;
        if (m_drop == Drop::Reset) {
            const linger abortive{1, 0};
            ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        }
        ::close(connection);
    }
}

QUrl DroppingServer::url(const QString& path) const {
    QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
    url.setPath(path);
    return url;
}

} // namespace mivo::testing

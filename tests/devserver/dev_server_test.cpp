/*
 * Runs the development server on a loopback port and checks it from outside, through real sockets.
 * The fixture starts a DevServer on its own thread for each test; tests send API requests as raw
 * bytes with sendRaw() and use an httplib client for the pages and the /__control paths. What the
 * server saw is read back through received() or from its state file. Requests that are meant to
 * hang run on a further thread, and waitUntilHeld() tells when the server has them.
 */
#include "dev_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

namespace devserver {
namespace {

using Json = nlohmann::ordered_json;

// The server is configured with this same string. It is also what the leak tests search for, so it
// must not occur by chance in other output.
constexpr const char* kToken = "tok-live-7c1d9e2a";

// Compact on purpose, with no space between tokens. The Devanagari label takes more bytes than
// characters, so lengths must come from size().
const std::string kInstallationBody =
    R"json({"platform":"windows","version_code":33,"version_name":"1.0.32",)json"
    R"json("app_build_label":"Mivo CRM Windows 1.0.32+33","device_label":"डेस्क (Debian 12)"})json";

// A status of 0 means that no connection was made or that no complete HTTP/1.1 head came back.
struct RawResponse {
    int status = 0;
    std::string head;
    std::string body;
};

// Sends bytes exactly as given, so that framing faults reach the server unchanged.
RawResponse sendRaw(int port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Bounds each wait for data at 30 seconds; recv then returns -1 and the read loop ends, so a
    // silent server cannot block a test for ever.
    timeval timeout{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    RawResponse response;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return response;
    }
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string received;
    char buffer[4096];
    // Reads until the server closes the connection, which is why the request builders send
    // "Connection: close". Without it the loop could sit waiting on an idle connection.
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    const auto split = received.find("\r\n\r\n");
    // "HTTP/1.1 " is 9 characters long, so in "HTTP/1.1 201 Created" the three characters from
    // index 9 are "201". The body starts 4 characters after the split, past the blank line.
    if (received.rfind("HTTP/1.1 ", 0) == 0 && split != std::string::npos) {
        response.status = std::stoi(received.substr(9, 3));
        response.head = received.substr(0, split);
        response.body = received.substr(split + 4);
    }
    return response;
}

// The defaults give a request with the right token; a test replaces one argument to spoil one
// header. Every line ends in a line break, so more lines can be appended directly.
std::string headerLines(const std::string& contentType = "application/json",
                        const std::string& authorization = std::string("Bearer ") + kToken) {
    return "Accept: application/json\r\nContent-Type: " + contentType +
           "\r\nAuthorization: " + authorization + "\r\n";
}

// The length is added here from the byte count of the body, so the headers argument must not
// contain one.
std::string apiRequest(const std::string& path, const std::string& body,
                       const std::string& headers = headerLines()) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Sends the body as a single chunk followed by the empty closing chunk. The chunk size is written
// in hexadecimal, so 26 bytes would be announced as "1a". No Content-Length is sent.
std::string chunkedRequest(const std::string& path, const std::string& body) {
    char size[16];
    std::snprintf(size, sizeof size, "%zx", body.size());
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
           headerLines() + "Transfer-Encoding: chunked\r\n\r\n" + size + "\r\n" + body +
           "\r\n0\r\n\r\n";
}

class LiveServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart. Tests in one process
        // share the name, so any leftover is removed before the server starts.
        m_stateFile = std::filesystem::temp_directory_path() /
                      ("devserver-test-" + std::to_string(::getpid()) + ".jsonl");
        std::filesystem::remove(m_stateFile);
        m_server = std::make_unique<DevServer>(ServerConfig{kToken, m_stateFile.string()});
        // Port 0 lets the system choose a free port. Binding comes before the thread starts, so
        // m_port is settled before any client reads it.
        m_port = m_server->bind("127.0.0.1", 0);
        ASSERT_GT(m_port, 0);
        m_listening = std::thread([this] { m_server->listen(); });
    }

    // The order matters: listen() occupies the thread until stop(), so joining first would never
    // return. The file goes last, when the listening thread has ended.
    void TearDown() override {
        m_server->stop();
        m_listening.join();
        std::filesystem::remove(m_stateFile);
    }

    // A new client for each call, with no cookies carried over from one call to the next.
    httplib::Client client() const { return httplib::Client("127.0.0.1", m_port); }

    // Waits until this many API requests are held by a hang or a delay.
    bool waitUntilHeld(int count) const {
        // Up to 1000 tries with 10 ms between them, so about 10 seconds plus the time of the
        // requests. The count must match exactly; more held requests than asked for do not satisfy
        // it.
        for (int i = 0; i < 1000; ++i) {
            const auto result = client().Get("/__control/behaviour");
            if (result && Json::parse(result->body)["waiting"] == count) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // When the request fails the result is a null Json of size 0, so the tests that assert one or
    // two records stop there instead of indexing into nothing.
    Json received() const {
        auto result = client().Get("/__control/received");
        return result ? Json::parse(result->body)["requests"] : Json();
    }

    std::unique_ptr<DevServer> m_server;
    std::filesystem::path m_stateFile;
    std::thread m_listening;
    int m_port = 0;
};

// A null transferEncoding means that the header was not sent, and the record must then show a JSON
// null.
struct WireCase {
    const char* name;
    std::string request;
    int status;
    const char* transferEncoding;
};

void PrintTo(const WireCase& row, std::ostream* out) {
    *out << row.name;
}

class WireFormTest : public LiveServerTest, public ::testing::WithParamInterface<WireCase> {};

// Through the real HTTP stack: what the checks see is what the client sent.
TEST_P(WireFormTest, AnswersAndRecordsTheRequest) {
    const auto& row = GetParam();
    const auto response = sendRaw(m_port, row.request);
    EXPECT_EQ(response.status, row.status) << response.body;

    const auto requests = received();
    // Stops the test before requests[0] is read if nothing was recorded. Refused requests are
    // expected in the record too, not just accepted ones.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["endpoint"], "/api/mobile/app-installation");
    EXPECT_EQ(requests[0]["passed"], row.status == 201);
    EXPECT_EQ(requests[0]["answer"]["status"], row.status);
    // Holds for the chunked row as well: the recorded body is the text without its chunk sizes.
    EXPECT_EQ(requests[0]["body"], kInstallationBody);
    EXPECT_EQ(requests[0]["headers"]["transfer_encoding"],
              row.transferEncoding ? Json(row.transferEncoding) : Json(nullptr));
}

// Each row after the first changes one thing. A wrong token gives 401, while faults in the form,
// such as an added charset or chunked framing, give 422.
INSTANTIATE_TEST_SUITE_P(
    Requests, WireFormTest,
    ::testing::Values(WireCase{"Right",
                               apiRequest("/api/mobile/app-installation", kInstallationBody), 201,
                               nullptr},
                      WireCase{"OtherToken",
                               apiRequest("/api/mobile/app-installation", kInstallationBody,
                                          headerLines("application/json", "Bearer tok-other-0000")),
                               401, nullptr},
                      WireCase{"Charset",
                               apiRequest("/api/mobile/app-installation", kInstallationBody,
                                          headerLines("application/json; charset=utf-8")),
                               422, nullptr},
                      WireCase{"Chunked",
                               chunkedRequest("/api/mobile/app-installation", kInstallationBody),
                               422, "chunked"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiveServerTest, KeepsTheTokenOutOfRecordsAndTheStateFile) {
    sendRaw(m_port, apiRequest("/api/mobile/app-installation", kInstallationBody));
    // Puts the token where it does not belong: in the report's title here, and in the User-Agent
    // header below. Both would reach the records unless the server removes them.
    const std::string leaky = R"({"issue_type":"other","title":")" + std::string(kToken) + "\"}";
    sendRaw(m_port, apiRequest("/api/desktop/issue-reports", leaky,
                               headerLines() + "User-Agent: ua/" + kToken + "\r\n"));
    const auto requests = received();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["authorization"], "matched");
    EXPECT_EQ(requests[0]["authorization_matched"], true);
    EXPECT_EQ(requests[1]["passed"], false);
    // Searches the whole serialized record, so a token in any field is found, including one added
    // later.
    EXPECT_EQ(requests.dump().find(kToken), std::string::npos);

    std::ifstream file(m_stateFile);
    std::string line;
    int lines = 0;
    while (std::getline(file, line)) {
        ++lines;
        EXPECT_EQ(line.find(kToken), std::string::npos);
        // The file holds one JSON object per line, and sequence counts from 1; lines has already
        // been raised for the current line.
        EXPECT_EQ(Json::parse(line)["sequence"], lines);
    }
    EXPECT_EQ(lines, 2);
}

TEST_F(LiveServerTest, HungRequestLeavesTheServerAnsweringUntilReset) {
    auto cli = client();
    ASSERT_EQ(cli.Post("/__control/behaviour?endpoint=app-installation&hang=1", "",
                       "application/x-www-form-urlencoded")
                  ->status,
              200);
    // sendRaw() blocks until the server answers, so it needs its own thread while the test goes
    // on.
    auto hung = std::async(std::launch::async, [this] {
        return sendRaw(m_port, apiRequest("/api/mobile/app-installation", kInstallationBody));
    });
    // Without this wait the checks below could run before the request had arrived, and
    // received()[0] might not exist.
    ASSERT_TRUE(waitUntilHeld(1));
    EXPECT_EQ(hung.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    EXPECT_EQ(received()[0]["answer"]["hang"], true);

    EXPECT_EQ(cli.Get("/login")->status, 200);
    // An empty object lacks the required members, so 422 shows that the other endpoint is still
    // judging requests while one is held.
    const auto second = sendRaw(m_port, apiRequest("/api/desktop/issue-reports", "{}"));
    EXPECT_EQ(second.status, 422);

    ASSERT_EQ(cli.Post("/__control/reset", "", "text/plain")->status, 200);
    // The 20 seconds are shorter than the 30-second receive timeout in sendRaw(), so being ready
    // in time means that the server answered, not that the socket gave up.
    ASSERT_EQ(hung.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(hung.get().status, 503);
    // Reset clears the records as well as letting go of held requests.
    EXPECT_TRUE(received().empty());
}

TEST_F(LiveServerTest, StopReleasesAHungRequest) {
    auto cli = client();
    cli.Post("/__control/behaviour?endpoint=issue-reports&hang=true", "", "text/plain");
    auto hung = std::async(std::launch::async, [this] {
        return sendRaw(m_port, apiRequest("/api/desktop/issue-reports", "{}"));
    });
    ASSERT_TRUE(waitUntilHeld(1));
    // TearDown calls stop() again, so it has to tolerate a second call.
    m_server->stop();
    // TearDown's join would block for ever if the held worker were not let go.
    EXPECT_EQ(hung.wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

// A stale server left on the port must make the new one fail, not share its connections.
TEST_F(LiveServerTest, BusyPortRefusesASecondServer) {
    DevServer second(ServerConfig{kToken, ""});
    EXPECT_EQ(second.bind("127.0.0.1", m_port), -1);
}

// Walks through the sign-in and then the pages that offer the token in different ways. The client
// does not follow redirects by default, so 302 and 303 are visible here.
TEST_F(LiveServerTest, CrmPagesNeedASignInAndOfferTheToken) {
    auto cli = client();
    auto anonymous = cli.Get("/crm/home");
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 302);
    EXPECT_EQ(anonymous->get_header_value("Location"), "/login");

    // An empty user name is answered with a page, not with the redirect that a successful sign-in
    // gives.
    EXPECT_EQ(cli.Post("/login", "user=&password=x", "application/x-www-form-urlencoded")->status,
              200);
    auto signIn = cli.Post("/login", "user=Asha&password=x", "application/x-www-form-urlencoded");
    ASSERT_EQ(signIn->status, 303);
    const auto cookie = signIn->get_header_value("Set-Cookie");
    ASSERT_EQ(cookie.rfind("mivo_session=", 0), 0u) << cookie;
    // Keeps just the name and value: "mivo_session=abc; Path=/" becomes "mivo_session=abc". The
    // attributes after the semicolon are not part of what a client sends back.
    const httplib::Headers session = {{"Cookie", cookie.substr(0, cookie.find(';'))}};

    const std::string token(kToken);
    const auto home = cli.Get("/crm/home", session)->body;
    EXPECT_NE(home.find("window.API_TOKEN = \"" + token + "\""), std::string::npos);
    // Here the token is in the meta tag while the script variable is empty, so a reader that looks
    // at the variable alone finds nothing.
    const auto leads = cli.Get("/crm/leads", session)->body;
    EXPECT_NE(leads.find("<meta name=\"api-token\" content=\"" + token + "\">"), std::string::npos);
    EXPECT_NE(leads.find("window.API_TOKEN = \"\";"), std::string::npos);
    EXPECT_NE(leads.find("<title>लीड सूची</title>"), std::string::npos);
    // The variable holds three spaces, a value that is not empty but is no usable token either.
    const auto blank = cli.Get("/crm/blank-token", session)->body;
    EXPECT_NE(blank.find("window.API_TOKEN = \"   \";"), std::string::npos);
    EXPECT_EQ(blank.find(token), std::string::npos);
    EXPECT_NE(cli.Get("/crm/empty-title", session)->body.find("<title></title>"),
              std::string::npos);
    EXPECT_EQ(cli.Get("/public/foreign-token")->body.find(token), std::string::npos);
    EXPECT_EQ(cli.Get("/admin/reports")->body.find(token), std::string::npos);

    cli.Get("/logout", session);
    // Sends the old cookie again on purpose: the redirect proves that the server itself has ended
    // the session.
    EXPECT_EQ(cli.Get("/crm/home", session)->status, 302);
}

} // namespace
} // namespace devserver

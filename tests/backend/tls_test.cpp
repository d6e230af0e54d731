/*
 * Checks over a real TLS connection that NetworkHttpClient refuses a server whose authority is
 * unknown and accepts it once that authority is trusted. Both tests send the same post() to a
 * loopback server; only trustTestCa() makes the difference. Trust lives in Qt's process-wide
 * default configuration, so each test saves it in SetUp and puts it back in TearDown.
 */
#include "backend_request.h"
#include "fakes.h"
#include "loopback_server.h"
#include "network_http_client.h"
#include "test_certificates.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace mivo {
namespace {

using ::testing::HasSubstr;
using testing::LoopbackServer;
using testing::TestCertificates;
using namespace std::chrono_literals;

class TlsClient : public ::testing::Test {
protected:
    // Made once for the suite, since every set costs three openssl runs.
    static void SetUpTestSuite() { certificates = std::make_unique<TestCertificates>(); }
    static void TearDownTestSuite() { certificates.reset(); }

    void SetUp() override {
        ASSERT_TRUE(certificates->made) << "openssl could not make the test certificates";
        server = std::make_unique<LoopbackServer>(*certificates);
        // Taken before a test can widen the trust. Without the restore, the test authority would
        // stay trusted and the refusal test could fail depending on test order.
        original = QSslConfiguration::defaultConfiguration();
    }
    void TearDown() override { QSslConfiguration::setDefaultConfiguration(original); }

    // Call it before post(), so that the connection starts from the widened default.
    void trustTestCa() {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.addCaCertificates(QSslCertificate::fromPath(
            QString::fromStdString(certificates->caCertificate), QSsl::Pem));
        QSslConfiguration::setDefaultConfiguration(config);
    }
    QCoro::Task<int> post() {
        return client.post(server->url(QStringLiteral("/api/desktop/issue-reports")),
                           backendHeaders(QStringLiteral("tok-123")), QByteArray("{}"), 5s);
    }

    static inline std::unique_ptr<TestCertificates> certificates;
    std::unique_ptr<LoopbackServer> server;
    QSslConfiguration original;
    NetworkHttpClient client;
};

TEST_F(TlsClient, CertificateFromAnUnknownAuthorityFails) {
    try {
        testing::waitFor(post());
        ADD_FAILURE() << "the request went through";
    } catch (const BackendError& error) {
        EXPECT_THAT(error.what(), HasSubstr("SSL handshake failed"));
    }
    // The count shows that the token in the headers did not leave the client either.
    EXPECT_EQ(server->requestCount(), 0u) << "nothing is sent before the certificate is trusted";
}

TEST_F(TlsClient, CertificateFromATrustedAuthorityPasses) {
    trustTestCa();
    EXPECT_EQ(testing::waitFor(post()), 201);
    ASSERT_EQ(server->requestCount(), 1u);
    EXPECT_EQ(server->requests().front().body, "{}");
}

} // namespace
} // namespace mivo

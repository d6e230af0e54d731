#include "network_http_client.h"

#include "proxy_credentials.h"
#include "same_origin.h"
#include "system_proxy.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QAuthenticator>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <cstring>
#include <optional>
#include <utility>

namespace mivo {
namespace {

using Clock = std::chrono::steady_clock;

// Errors of the connection, TLS and proxies: no status code to judge.
bool isTransportError(QNetworkReply::NetworkError error) {
    return error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

// Qt 6.4 sends a request again when its connection closes before any answer, which would
// deliver a report twice. It has to rewind the body first, and this one cannot be rewound:
// the request stays at one attempt and ends with ContentReSendError. The one exception is a
// proxy that refused the request for want of a login: it forwarded nothing.
class SingleUseBody final : public QIODevice {
public:
    // Unbuffered: a rewind starts again from the first byte, with nothing read ahead.
    explicit SingleUseBody(QByteArray bytes) : m_bytes(std::move(bytes)) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        return m_bytes.size() - m_read + QIODevice::bytesAvailable();
    }
    bool atEnd() const override { return bytesAvailable() == 0; }
    // Qt rewinds more than once before it sends again; at the first byte that is harmless.
    bool reset() override {
        if (m_read != 0 && !std::exchange(m_rewindAllowed, false)) {
            return false;
        }
        m_read = 0;
        return true;
    }
    void allowOneRewind() { m_rewindAllowed = true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (m_read == m_bytes.size()) {
            return -1;
        }
        const qint64 count = std::min(maxSize, m_bytes.size() - m_read);
        std::memcpy(data, m_bytes.constData() + m_read, static_cast<std::size_t>(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
    bool m_rewindAllowed = false;
};

// One attempt's dealings with a proxy that asks for a login.
struct ProxyChallenge {
    QUrl url;
    QPointer<SingleUseBody> body;
    std::optional<ProxyLogin> given;
    std::optional<QString> unansweredHost;
    bool refused = false;
};

// Qt Network needs the login before the signal returns: a known one is given at once; for an
// unknown one the attempt fails and the user is asked before the next.
void answerProxyChallenges(QNetworkAccessManager& manager,
                           std::shared_ptr<ProxyCredentials> credentials,
                           std::shared_ptr<ProxyChallenge> challenge) {
    QObject::connect(
        &manager, &QNetworkAccessManager::proxyAuthenticationRequired, &manager,
        [credentials = std::move(credentials), challenge = std::move(challenge)](
            const QNetworkProxy& proxy, QAuthenticator* authenticator) {
            // Qt passes on a 407 from a server reached directly too, with an empty proxy.
            if (!isConfiguredProxyFor(challenge->url, proxy.hostName(), proxy.port())) {
                return;
            }
            const QString host = proxy.hostName();
            if (challenge->given) {
                credentials->forget(host, *challenge->given);
                challenge->refused = true;
                return;
            }
            const std::optional<ProxyLogin> login = credentials->known(host);
            if (!login) {
                challenge->unansweredHost = host;
                return;
            }
            authenticator->setUser(login->user);
            authenticator->setPassword(login->password);
            challenge->given = login;
            if (challenge->body) {
                challenge->body->allowOneRewind();
            }
        });
}

QNetworkReply* postOnce(QNetworkAccessManager& manager, QNetworkRequest request,
                        const QByteArray& body, ProxyChallenge& challenge) {
    // The length is known, so Qt streams the body instead of copying it into a buffer that it
    // could rewind.
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto* device = new SingleUseBody(body);
    challenge.body = device;
    QNetworkReply* reply = manager.post(request, device);
    device->setParent(reply);
    return reply;
}

std::string failureText(const QNetworkReply& reply) {
    // The resend that the single-use body refused: the connection closed unanswered, which
    // Qt itself reports with these words (its errorString here is only "Unknown error").
    if (reply.error() == QNetworkReply::ContentReSendError) {
        return QCoreApplication::translate("QHttp", "Connection closed").toStdString();
    }
    return reply.errorString().toStdString();
}

int statusOf(const QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportError(reply.error()) || !status.isValid()) {
        throw BackendError(failureText(reply));
    }
    return status.toInt();
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Where a redirect answer points, resolved against the URL it answered.
std::optional<QUrl> redirectTarget(const QNetworkReply& reply) {
    if (isTransportError(reply.error())) {
        return std::nullopt;
    }
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QUrl location = reply.attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (!status.isValid() || !isRedirect(status.toInt()) || location.isEmpty()) {
        return std::nullopt;
    }
    return reply.url().resolved(location);
}

QNetworkRequest firstRequest(const QUrl& url, const HeaderList& headers) {
    QNetworkRequest request(url);
    // Raw headers go out as given: Qt appends no charset to a raw Content-Type.
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    // Redirects are followed below: Qt 6.4's own following of a POST loses the exchange when
    // the server closes the connection between hops.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // HTTP/1.1 keeps the Content-Length framing; one exchange per connection gains nothing
    // from HTTP/2.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return request;
}

} // namespace

std::string timeoutText(std::chrono::milliseconds timeout) {
    if (timeout.count() % 1000 == 0) {
        return "Request timed out after " + std::to_string(timeout.count() / 1000) + " s";
    }
    return "Request timed out after " + std::to_string(timeout.count()) + " ms";
}

NetworkHttpClient::NetworkHttpClient(std::shared_ptr<ProxyCredentials> proxyCredentials)
    : m_proxyCredentials(std::move(proxyCredentials)) {}

QCoro::Task<int> NetworkHttpClient::post(QUrl url, HeaderList headers, QByteArray body,
                                         std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    auto* manager = new QNetworkAccessManager();
    if (noProxyForAnyHost()) {
        manager->setProxy(QNetworkProxy::NoProxy);
    }
    ++*m_inFlight;
    QObject::connect(manager, &QObject::destroyed, manager,
                     [inFlight = m_inFlight] { --*inFlight; });
    const auto credentials = m_proxyCredentials;
    const auto challenge = std::make_shared<ProxyChallenge>();
    if (credentials) {
        answerProxyChallenges(*manager, credentials, challenge);
    }

    QNetworkRequest request = firstRequest(url, headers);
    bool repeatPost = true;
    for (int redirects = 0;;) {
        *challenge = {};
        challenge->url = request.url();
        QNetworkReply* reply = repeatPost ? postOnce(*manager, request, body, *challenge)
                                          : manager->get(request);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (!reply->isFinished()) {
            co_await qCoro(reply, &QNetworkReply::finished,
                           std::max(left, std::chrono::milliseconds(0)));
        }
        // Finished counts even when the time-out fired in the same turn of the event loop.
        if (!reply->isFinished()) {
            // Not aborted: the exchange goes on unobserved and takes its manager along when
            // it ends.
            QObject::connect(reply, &QNetworkReply::finished, manager, &QObject::deleteLater);
            throw BackendError(timeoutText(timeout));
        }
        if (reply->error() == QNetworkReply::ProxyAuthenticationRequiredError &&
            challenge->unansweredHost && !challenge->refused) {
            // The time the user takes over the form is not the exchange's.
            const auto asked = Clock::now();
            const std::optional<ProxyLogin> login =
                co_await credentials->obtain(*challenge->unansweredHost);
            deadline += Clock::now() - asked;
            if (login) {
                reply->deleteLater();
                continue;
            }
        }
        const std::optional<QUrl> target = redirectTarget(*reply);
        if (!target) {
            manager->deleteLater();
            co_return statusOf(*reply);
        }
        const int status = statusOf(*reply);
        reply->deleteLater();
        if (redirects == kMaximumRedirects) {
            manager->deleteLater();
            throw BackendError("Too many redirects");
        }
        ++redirects;
        if (!sameOrigin(*target, url)) {
            manager->deleteLater();
            throw BackendError("Redirect to another origin refused");
        }
        // 303 asks for the result with a GET; every other redirect gets the same POST again,
        // never a GET whose 200 would pass for a delivered request.
        if (status == 303) {
            repeatPost = false;
            request.setRawHeader("Content-Type", QByteArray());
        }
        request.setUrl(*target);
    }
}

} // namespace mivo

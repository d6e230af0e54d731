#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>

#include <chrono>
#include <stdexcept>
#include <utility>
#include <vector>

namespace mivo {

// A request that got no status code: no connection, a broken exchange, or the time-out.
// what() is the text that is recorded and shown.
class BackendError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using HeaderList = std::vector<std::pair<QByteArray, QByteArray>>;

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // The response's status code; throws BackendError when there is none within the time-out.
    virtual QCoro::Task<int> post(QUrl url, HeaderList headers, QByteArray body,
                                  std::chrono::milliseconds timeout) = 0;
};

} // namespace mivo

#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace mivo {

// What the user typed when a proxy asked who they are. Held in memory for the run only.
struct ProxyLogin {
    QString user;
    QString password;

    bool operator==(const ProxyLogin&) const = default;
};

// Asks the user for the named proxy's login; nothing when they cancel.
using ProxyLoginPrompt = std::function<QCoro::Task<std::optional<ProxyLogin>>(QString proxyHost)>;

} // namespace mivo

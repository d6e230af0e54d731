#pragma once

#include "facilities.h"

#include <QNetworkInformation>
#include <QObject>

namespace mivo {

// Reachability as Qt's network information reports it: NetworkManager where it runs, else
// GLib's network monitor. Without either it stays silent.
class QtNetworkReachability final : public QObject, public NetworkReachability {
    Q_OBJECT
public:
    explicit QtNetworkReachability(QObject* parent = nullptr);

    void onReachableAgain(std::function<void()> listener) override;
    // Whether anything on this machine reports reachability.
    bool reporting() const { return m_reporting; }

private:
    void onReachabilityChanged(QNetworkInformation::Reachability reachability);

    std::function<void()> m_listener;
    bool m_reporting = false;
    bool m_unreachable = false;
};

} // namespace mivo

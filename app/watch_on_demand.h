#pragma once

#include "facilities.h"

#include <functional>
#include <memory>

namespace mivo {

// The network and sleep watches load a plugin (with GLib's, where NetworkManager does not run)
// and open bus connections, and they matter only once a page has failed: the controller
// reloads on their word only while its error panel shows. Each stands in for its watch, keeps
// the listener, and makes the watch when told. A watch reads the state it finds when made, so
// one made as a page fails offline still calls when the network comes back.
class NetworkReachabilityOnDemand final : public NetworkReachability {
public:
    explicit NetworkReachabilityOnDemand(
        std::function<std::shared_ptr<NetworkReachability>()> make)
        : m_make(std::move(make)) {}
    void onReachableAgain(std::function<void()> listener) override;
    // Once; later calls do nothing.
    void makeWatch();

private:
    std::function<std::shared_ptr<NetworkReachability>()> m_make;
    std::shared_ptr<NetworkReachability> m_watch;
    std::function<void()> m_listener;
};

class ResumeWatchOnDemand final : public ResumeWatch {
public:
    explicit ResumeWatchOnDemand(std::function<std::shared_ptr<ResumeWatch>()> make)
        : m_make(std::move(make)) {}
    void onResumed(std::function<void()> listener) override;
    // Once; later calls do nothing.
    void makeWatch();

private:
    std::function<std::shared_ptr<ResumeWatch>()> m_make;
    std::shared_ptr<ResumeWatch> m_watch;
    std::function<void()> m_listener;
};

} // namespace mivo

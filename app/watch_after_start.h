#pragma once

#include "facilities.h"

#include <functional>
#include <memory>

namespace mivo {

// The network and sleep watches load a plugin and open bus connections, and nothing on the
// way to the first page needs them: each stands in for its watch, keeps the listener, and
// makes the watch when told the start is over. A change in the moment before is not missed
// for good: the watch reads the state it finds when made.
class NetworkReachabilityAfterStart final : public NetworkReachability {
public:
    explicit NetworkReachabilityAfterStart(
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

class ResumeWatchAfterStart final : public ResumeWatch {
public:
    explicit ResumeWatchAfterStart(std::function<std::shared_ptr<ResumeWatch>()> make)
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

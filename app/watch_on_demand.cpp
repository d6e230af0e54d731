/*
 * Keeps the latest listener and passes it to the real watch, at once or when that watch is made,
 * so the two may come in either order.
 */
#include "watch_on_demand.h"

namespace mivo {

void NetworkReachabilityOnDemand::onReachableAgain(std::function<void()> listener) {
    m_listener = listener;
    if (m_watch) {
        m_watch->onReachableAgain(std::move(listener));
    }
}

void NetworkReachabilityOnDemand::makeWatch() {
    if (m_watch || !m_make) {
        return;
    }
    // The factory is emptied before it runs, so it is not tried again even if it throws or returns
    // null.
    m_watch = std::exchange(m_make, nullptr)();
    if (m_watch && m_listener) {
        m_watch->onReachableAgain(m_listener);
    }
}

void ResumeWatchOnDemand::onResumed(std::function<void()> listener) {
    m_listener = listener;
    if (m_watch) {
        m_watch->onResumed(std::move(listener));
    }
}

void ResumeWatchOnDemand::makeWatch() {
    if (m_watch || !m_make) {
        return;
    }
    m_watch = std::exchange(m_make, nullptr)();
    if (m_watch && m_listener) {
        m_watch->onResumed(m_listener);
    }
}

} // namespace mivo

/*
 * Holds the behaviour that tests have set for endpoints and parks calling threads until a time
 * runs out or a release comes. One mutex guards the map, the counters and the stop flag. Reset and
 * stop release waits by raising a generation number and then notifying; stop also makes later
 * waits return at once.
 */
#include "endpoint_controls.h"

namespace devserver {

EndpointBehaviour EndpointControls::behaviour(Endpoint endpoint) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_behaviours.find(endpoint);
    return it == m_behaviours.end() ? EndpointBehaviour{} : it->second;
}

void EndpointControls::setBehaviour(Endpoint endpoint, EndpointBehaviour behaviour) {
    std::lock_guard lock(m_mutex);
    m_behaviours[endpoint] = behaviour;
}

void EndpointControls::reset() {
    {
        std::lock_guard lock(m_mutex);
        m_behaviours.clear();
        ++m_releaseGeneration;
    }
    m_released.notify_all();
}

void EndpointControls::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        ++m_releaseGeneration;
    }
    m_released.notify_all();
}

WaitOutcome EndpointControls::wait(std::optional<std::chrono::milliseconds> duration) {
    std::unique_lock lock(m_mutex);
    if (m_stopping) {
        return WaitOutcome::Released;
    }
    // The number at the start tells this wait's release from earlier ones: a wait begun at 4 goes
    // on through spurious wakeups and ends once reset makes it 5.
    const auto generation = m_releaseGeneration;
    auto released = [&] { return m_releaseGeneration != generation; };
    ++m_waiting;
    bool wasReleased = true;
    if (duration) {
        wasReleased = m_released.wait_for(lock, *duration, released);
    } else {
        m_released.wait(lock, released);
    }
    --m_waiting;
    return wasReleased ? WaitOutcome::Released : WaitOutcome::Elapsed;
}

int EndpointControls::waiting() const {
    std::lock_guard lock(m_mutex);
    return m_waiting;
}

} // namespace devserver

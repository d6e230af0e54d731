#pragma once

#include "endpoint.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace devserver {

// What tests ask of an endpoint. Status 0 means: answer by the result of the checks.
struct EndpointBehaviour {
    int status = 0;
    int delayMs = 0;
    bool hang = false;
};

enum class WaitOutcome { Elapsed, Released };

// Per-endpoint behaviour set by tests, and the waits that delays and hangs are made of. A
// reset or the server stopping releases every wait, so no worker thread stays blocked.
class EndpointControls {
public:
    EndpointBehaviour behaviour(Endpoint endpoint) const;
    void setBehaviour(Endpoint endpoint, EndpointBehaviour behaviour);

    // Back to answering by the checks, and releases every current wait.
    void reset();
    // Releases every current and later wait; called once when the server stops.
    void stop();

    // Waits for the time given, or without end when none is given, until released.
    WaitOutcome wait(std::optional<std::chrono::milliseconds> duration);

    // How many requests are waiting right now.
    int waiting() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::map<Endpoint, EndpointBehaviour> m_behaviours;
    std::uint64_t m_releaseGeneration = 0;
    bool m_stopping = false;
    int m_waiting = 0;
};

} // namespace devserver

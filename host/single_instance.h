// One running MivoCRM.exe per user and session: two engines on one profile would share its
// cookies and log. The first start holds a named mutex for its whole life and answers on a
// named pipe; a later start hands its link over there, lets the holder take the foreground and
// ends.
#pragma once

#include "hand_over_listener.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace mivo::host {

struct InstanceNames {
    std::wstring mutex; // in the session's Local\ namespace
    std::wstring pipe;  // pipes have one namespace for all sessions: the session id is in it
};

// Named after the user's SID and the session; nothing when the SID cannot be read.
std::optional<InstanceNames> UserInstanceNames();

class SingleInstance {
public:
    enum class Outcome {
        // This process is the one: it keeps the instance (when there is one) while it runs.
        First,
        // The running program took the hand-over; this process ends with 0.
        HandedOver,
        // The running program refused the hand-over.
        Refused,
        // Another live process holds the mutex and never answered.
        Unanswered,
    };

    struct Claim {
        Outcome outcome;
        std::unique_ptr<SingleInstance> instance;
    };

    // Takes the mutex (an abandoned one included), or hands handOver (a message of
    // composeHandOver) to its holder. patience bounds the wait for a holder that does not
    // answer yet (started at the same moment) or any more (shutting down).
    static Claim ClaimInstance(const InstanceNames& names, std::string_view handOver,
                               DWORD patienceMilliseconds);

    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Starts answering later starts. Until then they wait (their patience permitting).
    bool Listen(HandOverListener::Handler handler);

private:
    SingleInstance(HANDLE mutex, HANDLE pipe);

    HANDLE mutex;
    HANDLE pipe;
    std::unique_ptr<HandOverListener> listener;
};

} // namespace mivo::host

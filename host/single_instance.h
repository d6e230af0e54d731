// One running MivoCRM.exe per user and session: two engines on one profile would share its
// cookies and log. The first start holds a named mutex for its whole life and answers on a
// named pipe; a later start hands its link over there, lets the holder take the foreground and
// ends.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mivo::host {

struct InstanceNames {
    std::wstring mutex; // in the session's Local\ namespace
    std::wstring pipe;  // pipes have one namespace for all sessions: the session id is in it
};

// Named after the user's SID and the session; nothing when the SID cannot be read.
std::optional<InstanceNames> UserInstanceNames();

// The hand-over is one pipe message: "activate\n", then optionally the link and "\n". The link
// is UTF-8 without control characters and of a bounded size.
inline constexpr std::size_t kMaxHandOverLinkBytes = 8192;
inline constexpr std::string_view kHandOverHeader = "activate\n";
inline constexpr std::size_t kMaxHandOverBytes = kHandOverHeader.size() + kMaxHandOverLinkBytes + 1;

// An argument of the form scheme:rest, the scheme as RFC 3986 has it and of two characters at
// least, so that a drive letter (C:\...) is no scheme.
bool IsLinkArgument(std::string_view argument);
// The first argument that is a link.
std::optional<std::string> FirstLinkArgument(const std::vector<std::string>& arguments);

// Nothing when the link cannot be carried (too long, control characters, not UTF-8).
std::optional<std::string> ComposeHandOver(const std::optional<std::string>& link);

struct HandOver {
    std::optional<std::string> link;
};
// Nothing for anything that ComposeHandOver does not make.
std::optional<HandOver> ParseHandOver(std::string_view message);

// The holder's one-byte answer.
enum class HandOverReply : char {
    Accepted = 'A', // the window came forward and the link was passed on
    Refused = 'R',  // the message was malformed or too large
    NotNow = 'N',   // the holder has no window any more (shutting down)
};

enum class HandOverResult { Accepted, Refused, NoAnswer };

// Sends the bytes to the holder of the pipe, after checking that it runs as this user and
// allowing it to take the foreground. Waits at most waitMilliseconds for its answer.
HandOverResult SendHandOver(const std::wstring& pipeName, std::string_view message,
                            DWORD waitMilliseconds);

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

    // Runs on the thread that claimed, for every accepted hand-over; true when the window came
    // forward (and the link went on), false once there is no window any more.
    using Handler = std::function<bool(const std::optional<std::string>& link)>;

    // Takes the mutex (an abandoned one included), or hands handOver to its holder. patience
    // bounds the wait for a holder that does not answer yet (started at the same moment) or
    // any more (shutting down).
    static Claim ClaimInstance(const InstanceNames& names, std::string_view handOver,
                               DWORD patienceMilliseconds);

    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Starts answering later starts. Until then they wait (their patience permitting).
    bool Listen(Handler handler);

private:
    struct Listener;
    SingleInstance(HANDLE mutex, HANDLE pipe);

    HANDLE mutex;
    HANDLE pipe;
    std::unique_ptr<Listener> listener;
};

} // namespace mivo::host

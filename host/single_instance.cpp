/*
 * Settles whether this process is the running one or passes its message to the one that is.
 * ClaimInstance tries the mutex and, while another process holds it, the pipe, in rounds until
 * there is an answer or the deadline has passed. The winner gets an object that owns both handles
 * for as long as it lives. It answers later starts only once Listen has given the pipe to a
 * listener.
 */
#include "single_instance.h"

#include "hand_over_client.h"
#include "user_identity.h"

#include <algorithm>

namespace mivo::host {
namespace {

constexpr wchar_t kBaseName[] = L"MivoCRMDesktop-";
constexpr DWORD kRetryMilliseconds = 25;
constexpr DWORD kReplyAtLeastMilliseconds = 1000;

} // namespace

std::optional<InstanceNames> UserInstanceNames() {
    std::optional<std::wstring> sid = CurrentUserSidText();
    if (!sid) {
        return std::nullopt;
    }
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return InstanceNames{L"Local\\" + std::wstring(kBaseName) + *sid,
                         L"\\\\.\\pipe\\" + std::wstring(kBaseName) + *sid + L"-" +
                             std::to_wstring(session)};
}

SingleInstance::Claim SingleInstance::ClaimInstance(const InstanceNames& names,
                                                    std::string_view handOver,
                                                    DWORD patienceMilliseconds) {
    UserOnlySecurity security;
    ULONGLONG deadline = GetTickCount64() + patienceMilliseconds;
    for (;;) {
        // Created without taking ownership; the wait below does that, so a new mutex and one that
        // existed already go the same way.
        HANDLE mutex = CreateMutexW(security.Attributes(), FALSE, names.mutex.c_str());
        if (mutex == nullptr) {
            // The name cannot be had: run without the check rather than not at all.
            return {Outcome::First, nullptr};
        }
        DWORD waited = WaitForSingleObject(mutex, 0);
        // WAIT_ABANDONED: the holder died holding it; the mutex is ours now all the same.
        if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
            // The first instance only: a pipe of that name that exists already is not ours.
            HANDLE pipe = CreateNamedPipeW(
                names.pipe.c_str(),
                PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
                PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                1, 16, static_cast<DWORD>(kMaxHandOverBytes), 0, security.Attributes());
            // A pipe that could not be created does not cost the process its place as first: the
            // instance keeps the mutex, and Listen returns false.
            return {Outcome::First, std::unique_ptr<SingleInstance>(new SingleInstance(
                                        mutex, pipe == INVALID_HANDLE_VALUE ? nullptr : pipe))};
        }
        // Each round opens the mutex anew, so without this every retry would leave a handle open.
        CloseHandle(mutex);
        ULONGLONG now = GetTickCount64();
        DWORD remaining = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        // The holder gets at least a second to reply, even with less patience left: 200 ms
        // remaining become 1000. The whole call can therefore take longer than
        // patienceMilliseconds.
        switch (
            SendHandOver(names.pipe, handOver, std::max(remaining, kReplyAtLeastMilliseconds))) {
        case HandOverResult::Accepted:
            return {Outcome::HandedOver, nullptr};
        case HandOverResult::Refused:
            return {Outcome::Refused, nullptr};
        case HandOverResult::NoAnswer:
            break;
        }
        // Checked after the attempt, so even a patience of 0 tries the mutex and the pipe once.
        if (GetTickCount64() >= deadline) {
            return {Outcome::Unanswered, nullptr};
        }
        Sleep(kRetryMilliseconds);
    }
}

SingleInstance::SingleInstance(HANDLE mutex, HANDLE pipe) : mutex(mutex), pipe(pipe) {
}

SingleInstance::~SingleInstance() {
    // Before the pipe: its thread reads from it.
    listener.reset();
    // The pipe goes before the mutex: whoever takes the mutex next asks for the first instance of
    // the pipe, which fails while an older one exists.
    if (pipe != nullptr) {
        CloseHandle(pipe);
    }
    // A mutex is owned by the thread that waited for it, so the release works only on the thread
    // that called ClaimInstance.
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

bool SingleInstance::Listen(HandOverListener::Handler handler) {
    // Refuses a second call too, so that one listener at most reads from the pipe.
    if (pipe == nullptr || listener != nullptr) {
        return false;
    }
    listener = HandOverListener::Start(pipe, std::move(handler));
    return listener != nullptr;
}

} // namespace mivo::host

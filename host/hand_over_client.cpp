#include "hand_over_client.h"

#include "common/hand_over.h"
#include "overlapped_io.h"
#include "user_identity.h"

namespace mivo::host {

HandOverResult SendHandOver(const std::wstring& pipeName, std::string_view message,
                            DWORD waitMilliseconds) {
    HANDLE pipe = INVALID_HANDLE_VALUE;
    ULONGLONG deadline = GetTickCount64() + waitMilliseconds;
    for (;;) {
        // Identification only: the holder may learn who we are but cannot act as us.
        pipe = CreateFileW(
            pipeName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
            FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) {
            break;
        }
        // Busy: the holder is still with the client before this one.
        DWORD remaining = MillisecondsUntil(deadline);
        if (GetLastError() != ERROR_PIPE_BUSY || remaining == 0 ||
            !WaitNamedPipeW(pipeName.c_str(), remaining)) {
            return HandOverResult::NoAnswer;
        }
    }
    HandleCloser closer{pipe};
    // Someone else's pipe under our name gets neither the link nor the foreground.
    ULONG holder = 0;
    if (!GetNamedPipeServerProcessId(pipe, &holder) || !RunsAsCurrentUser(holder)) {
        return HandOverResult::NoAnswer;
    }
    DWORD mode = PIPE_READMODE_MESSAGE;
    SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
    // This process was started by the user and may hand its right to the foreground on.
    AllowSetForegroundWindow(holder);

    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HandleCloser eventCloser{event};
    OVERLAPPED overlapped{};
    overlapped.hEvent = event;
    BOOL started =
        WriteFile(pipe, message.data(), static_cast<DWORD>(message.size()), nullptr, &overlapped);
    IoResult written = FinishIo(pipe, overlapped, started, waitMilliseconds, nullptr);
    if (!written.finished || written.error != ERROR_SUCCESS || written.bytes != message.size()) {
        return HandOverResult::NoAnswer;
    }
    char reply = 0;
    overlapped = {};
    overlapped.hEvent = event;
    started = ReadFile(pipe, &reply, 1, nullptr, &overlapped);
    IoResult read = FinishIo(pipe, overlapped, started, waitMilliseconds, nullptr);
    if (!read.finished || read.error != ERROR_SUCCESS || read.bytes != 1) {
        return HandOverResult::NoAnswer;
    }
    switch (static_cast<HandOverReply>(reply)) {
    case HandOverReply::Accepted:
        return HandOverResult::Accepted;
    case HandOverReply::Refused:
        return HandOverResult::Refused;
    default:
        return HandOverResult::NoAnswer;
    }
}

} // namespace mivo::host

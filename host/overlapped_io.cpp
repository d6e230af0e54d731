/*
 * Brings overlapped operations to an end within a time limit: it waits on the operation's event
 * and an optional stop handle, and cancels what has not completed.
 */
#include "overlapped_io.h"

namespace mivo::host {

IoResult FinishIo(HANDLE file, OVERLAPPED& overlapped, BOOL started, DWORD milliseconds,
                  HANDLE stop) {
    if (!started) {
        DWORD error = GetLastError();
        // ERROR_MORE_DATA finishes a message read with part of the message.
        if (error != ERROR_IO_PENDING && error != ERROR_MORE_DATA) {
            return {true, error, 0};
        }
    }
    HANDLE handles[2] = {overlapped.hEvent, stop};
    DWORD waited = WaitForMultipleObjects(stop != nullptr ? 2 : 1, handles, FALSE, milliseconds);
    IoResult result;
    result.finished = waited == WAIT_OBJECT_0;
    if (!result.finished) {
        CancelIoEx(file, &overlapped);
    }
    // TRUE waits for a cancelled operation as well: until it has ended, the system may still write
    // to overlapped and the caller's buffer.
    if (!GetOverlappedResult(file, &overlapped, &result.bytes, TRUE)) {
        result.error = GetLastError();
    }
    return result;
}

DWORD MillisecondsUntil(ULONGLONG deadline) {
    ULONGLONG now = GetTickCount64();
    // Compared first because the unsigned difference would wrap: a deadline of 5000 gives 200 at
    // 4800, and 0 from 5000 on.
    return now < deadline ? static_cast<DWORD>(deadline - now) : 0;
}

} // namespace mivo::host

// Overlapped reads and writes with a time limit, for the hand-over pipe.
#pragma once

#include <windows.h>

namespace mivo::host {

struct HandleCloser {
    HANDLE handle;
    ~HandleCloser() {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
};

struct IoResult {
    bool finished = false; // false: timed out or stopped, and cancelled
    DWORD error = ERROR_SUCCESS;
    DWORD bytes = 0;
};

// Waits for an overlapped operation that started (or failed) with `started`, at most
// milliseconds or until stop is set; an unfinished operation is cancelled before returning.
IoResult FinishIo(HANDLE file, OVERLAPPED& overlapped, BOOL started, DWORD milliseconds,
                  HANDLE stop);

// Milliseconds left until a GetTickCount64 deadline; 0 once it has passed.
DWORD MillisecondsUntil(ULONGLONG deadline);

} // namespace mivo::host

#include "crash_dump_writer.h"

#include <windows.h>

#include <dbghelp.h>

namespace mivo::host {
namespace {

// Where the filter runs the process may be broken: the faulting thread may have no stack left
// (an overflow) and the heap may be corrupt or locked by that very thread. So everything that
// allocates happens at start: the dump's file is opened (opening it allocates for the path) and
// a writer thread with a stack of its own waits for the filter's event. The filter only stores
// the exception, sets the event and waits, a bounded time, for the writer.
// MiniDumpWriteDump itself still allocates; when that hangs, the wait ends and so does the
// process.
constexpr DWORD kWriterPatienceMilliseconds = 60000;

struct Armed {
    std::wstring path;
    HANDLE file = INVALID_HANDLE_VALUE;
    HANDLE crashed = nullptr;
    HANDLE written = nullptr;
    HANDLE writer = nullptr;
    LPTOP_LEVEL_EXCEPTION_FILTER previous = nullptr;
    EXCEPTION_POINTERS* exception = nullptr;
    DWORD faultingThread = 0;
    volatile LONG taken = 0;
    volatile LONG stopping = 0;
};

Armed* armed = nullptr;

DWORD WINAPI WriteDumpWhenCrashed(void* context) {
    Armed* state = static_cast<Armed*>(context);
    WaitForSingleObject(state->crashed, INFINITE);
    if (state->stopping) {
        return 0;
    }
    MINIDUMP_EXCEPTION_INFORMATION exception{state->faultingThread, state->exception, FALSE};
    // Stacks and threads, no heap: the dump stays small, and the CRM's data in the heap stays
    // out of it.
    const auto type =
        static_cast<MINIDUMP_TYPE>(MiniDumpNormal | MiniDumpWithThreadInfo | MiniDumpWithUnloadedModules);
    MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), state->file, type, &exception,
                      nullptr, nullptr);
    FlushFileBuffers(state->file);
    SetEvent(state->written);
    return 0;
}

LONG WINAPI DumpUnhandledException(EXCEPTION_POINTERS* exception) {
    Armed* state = armed;
    if (state == nullptr) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    if (InterlockedCompareExchange(&state->taken, 1, 0) == 0) {
        state->exception = exception;
        state->faultingThread = GetCurrentThreadId();
        SetEvent(state->crashed);
    }
    // A second faulting thread waits for the first one's dump too, rather than ending the
    // process under it.
    WaitForSingleObject(state->written, kWriterPatienceMilliseconds);
    // On as without this filter: the system's error reporting or a debugger still sees it, and
    // the exit code is the exception's.
    return state->previous != nullptr ? state->previous(exception) : EXCEPTION_CONTINUE_SEARCH;
}

void Release(Armed* state) {
    if (state->writer != nullptr) {
        state->stopping = 1;
        SetEvent(state->crashed);
        WaitForSingleObject(state->writer, INFINITE);
        CloseHandle(state->writer);
    }
    if (state->crashed != nullptr) {
        CloseHandle(state->crashed);
    }
    if (state->written != nullptr) {
        CloseHandle(state->written);
    }
    if (state->file != INVALID_HANDLE_VALUE) {
        CloseHandle(state->file);
        DeleteFileW(state->path.c_str());
    }
    delete state;
}

} // namespace

bool ArmCrashDump(const std::wstring& path) {
    if (armed != nullptr) {
        return false;
    }
    auto* state = new Armed{};
    state->path = path;
    // MiniDumpWriteDump wants read access too.
    state->file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    state->crashed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    state->written = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (state->file == INVALID_HANDLE_VALUE || state->crashed == nullptr ||
        state->written == nullptr) {
        Release(state);
        return false;
    }
    state->writer = CreateThread(nullptr, 0, WriteDumpWhenCrashed, state, 0, nullptr);
    if (state->writer == nullptr) {
        Release(state);
        return false;
    }
    armed = state;
    state->previous = SetUnhandledExceptionFilter(DumpUnhandledException);
    return true;
}

void DisarmCrashDump() {
    if (armed == nullptr) {
        return;
    }
    SetUnhandledExceptionFilter(armed->previous);
    Armed* state = armed;
    armed = nullptr;
    Release(state);
}

} // namespace mivo::host

/*
 * Serves a named pipe on a worker thread and has each parsed message answered by the thread that
 * called Start. Run waits for a client, Serve reads its message, and Deliver stores it in pending
 * and posts to the hidden window, whose procedure calls TakePending. That runs the handler,
 * records the result and sets the event that lets Deliver return the reply byte. The starting
 * thread must keep pumping messages, or a delivery waits until stop is set.
 */
#include "hand_over_listener.h"

#include "hand_over_client.h"
#include "overlapped_io.h"

namespace mivo::host {
namespace {

constexpr wchar_t kWindowClass[] = L"MivoSingleInstanceHandOver";
constexpr UINT kTakeHandOver = WM_APP + 1;

} // namespace

// stop is manual-reset, so once set it ends later waits too. handled is auto-reset: one signal
// frees one Deliver, and the next starts unsignalled. The pipe is borrowed; the destructor does
// not close it.
HandOverListener::HandOverListener(HANDLE pipe, Handler handler)
    : pipe(pipe), handler(std::move(handler)), stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      handled(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      io(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
}

std::unique_ptr<HandOverListener> HandOverListener::Start(HANDLE pipe, Handler handler) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return nullptr;
    }
    std::unique_ptr<HandOverListener> listener(new HandOverListener(pipe, std::move(handler)));
    listener->window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
    if (listener->window == nullptr) {
        return nullptr;
    }
    // Set before the thread exists: a hand-over posted earlier would find no listener behind the
    // window and get no answer.
    SetWindowLongPtrW(listener->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(listener.get()));
    listener->thread = CreateThread(nullptr, 0, ThreadMain, listener.get(), 0, nullptr);
    if (listener->thread == nullptr) {
        return nullptr;
    }
    return listener;
}

// Must run on the thread that called Start, since DestroyWindow works only on the creating thread.
// The worker is joined first because it uses the window, the events and this object until it
// returns.
HandOverListener::~HandOverListener() {
    if (thread != nullptr) {
        SetEvent(stop);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    if (window != nullptr) {
        DestroyWindow(window);
    }
    CloseHandle(stop);
    CloseHandle(handled);
    CloseHandle(io);
}

void HandOverListener::TakePending() {
    std::optional<HandOver> handOver;
    {
        std::lock_guard<std::mutex> guard(lock);
        handOver = std::move(pending);
        // A moved-from optional still holds a value; without the reset a further message would
        // hand over the leftovers.
        pending.reset();
    }
    if (!handOver) {
        return;
    }
    bool forward = handler(handOver->link);
    {
        std::lock_guard<std::mutex> guard(lock);
        accepted = forward;
    }
    SetEvent(handled);
}

char HandOverListener::Deliver(HandOver handOver) {
    {
        std::lock_guard<std::mutex> guard(lock);
        pending = std::move(handOver);
        accepted = false;
    }
    // Posted rather than sent: the window's thread may be in the destructor waiting for this one,
    // and a sent message would then never return.
    if (!PostMessageW(window, kTakeHandOver, 0, 0)) {
        return static_cast<char>(HandOverReply::NotNow);
    }
    HANDLE handles[2] = {handled, stop};
    // When both events are set the lower index wins, so a hand-over that was already handled still
    // gets its real answer during shutdown.
    if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0) {
        return static_cast<char>(HandOverReply::NotNow);
    }
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<char>(accepted ? HandOverReply::Accepted : HandOverReply::NotNow);
}

void HandOverListener::Serve() {
    ULONGLONG deadline = GetTickCount64() + kClientMilliseconds;
    std::string buffer(kMaxHandOverBytes, '\0');
    OVERLAPPED overlapped{};
    overlapped.hEvent = io;
    BOOL started =
        ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr, &overlapped);
    IoResult read = FinishIo(pipe, overlapped, started, MillisecondsUntil(deadline), stop);
    if (!read.finished || (read.error != ERROR_SUCCESS && read.error != ERROR_MORE_DATA)) {
        return;
    }
    // A message larger than the buffer arrives as ERROR_MORE_DATA and is refused whole.
    std::optional<HandOver> handOver;
    if (read.error == ERROR_SUCCESS) {
        handOver = parseHandOver(std::string_view(buffer.data(), read.bytes));
    }
    // Refused means the input was too large or did not parse; NotNow, from Deliver, means a
    // well-formed message that no window took.
    char reply =
        handOver ? Deliver(std::move(*handOver)) : static_cast<char>(HandOverReply::Refused);
    // The answer and the client's closing share one limit, however the client spends it.
    deadline = GetTickCount64() + kClientMilliseconds;
    overlapped = {};
    overlapped.hEvent = io;
    started = WriteFile(pipe, &reply, 1, nullptr, &overlapped);
    IoResult written = FinishIo(pipe, overlapped, started, MillisecondsUntil(deadline), stop);
    if (!written.finished || written.error != ERROR_SUCCESS) {
        return;
    }
    // Disconnecting throws away what the client has not read yet: wait for it to close its
    // end, reading past whatever it still sends.
    for (;;) {
        overlapped = {};
        overlapped.hEvent = io;
        started = ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr,
                           &overlapped);
        // If the write took 500 of the 2000 ms, 1500 are left for this whole loop. The client
        // closing its end makes the read fail, which is the normal way out.
        IoResult rest = FinishIo(pipe, overlapped, started, MillisecondsUntil(deadline), stop);
        if (!rest.finished || (rest.error != ERROR_SUCCESS && rest.error != ERROR_MORE_DATA)) {
            return;
        }
    }
}

void HandOverListener::Run() {
    while (WaitForSingleObject(stop, 0) == WAIT_TIMEOUT) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = io;
        bool connected = ConnectNamedPipe(pipe, &overlapped) != FALSE;
        DWORD error = connected ? ERROR_SUCCESS : GetLastError();
        // The client connected before ConnectNamedPipe was called: reported as an error, yet the
        // pipe is ready and nothing is pending to wait for.
        if (error == ERROR_PIPE_CONNECTED) {
            connected = true;
        } else if (error == ERROR_IO_PENDING) {
            IoResult result = FinishIo(pipe, overlapped, FALSE, INFINITE, stop);
            connected = result.finished && result.error == ERROR_SUCCESS;
        } else if (error != ERROR_SUCCESS && error != ERROR_NO_DATA) {
            // ERROR_NO_DATA: a client came and went before it was taken. Anything else means
            // the pipe is broken; later starts then wait for the mutex.
            return;
        }
        if (connected) {
            Serve();
        }
        // Needed even when no client was served: the pipe takes a new connection only after the
        // old one is disconnected.
        DisconnectNamedPipe(pipe);
    }
}

LRESULT CALLBACK HandOverListener::WindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
    if (message == kTakeHandOver) {
        auto* self = reinterpret_cast<HandOverListener*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self != nullptr) {
            self->TakePending();
        }
        return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

DWORD WINAPI HandOverListener::ThreadMain(void* self) {
    static_cast<HandOverListener*>(self)->Run();
    return 0;
}

} // namespace mivo::host

// The holder's side of the hand-over pipe: a thread that takes one client at a time and passes
// an accepted hand-over to the thread that listens, through a message-only window.
#pragma once

#include "common/hand_over.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace mivo::host {

class HandOverListener {
public:
    // How long a client may take, from connecting to its message and from the answer to
    // closing its end: a client that is silent or trickles a byte at a time must not keep
    // later starts out.
    static constexpr DWORD kClientMilliseconds = 2000;

    // Runs on the thread that started listening, for every accepted hand-over; true when the
    // window came forward (and the link went on), false once there is no window any more.
    using Handler = std::function<bool(const std::optional<std::string>& link)>;

    // Nothing when the window or the thread cannot be made.
    static std::unique_ptr<HandOverListener> Start(HANDLE pipe, Handler handler);
    ~HandOverListener();
    HandOverListener(const HandOverListener&) = delete;
    HandOverListener& operator=(const HandOverListener&) = delete;

private:
    HandOverListener(HANDLE pipe, Handler handler);
    void TakePending();
    char Deliver(HandOver handOver);
    void Serve();
    void Run();
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    static DWORD WINAPI ThreadMain(void* self);

    HANDLE pipe;
    Handler handler;
    HWND window = nullptr;
    HANDLE stop;
    HANDLE handled;
    HANDLE io;
    HANDLE thread = nullptr;

    std::mutex lock;
    std::optional<HandOver> pending;
    bool accepted = false;
};

} // namespace mivo::host

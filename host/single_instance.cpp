#include "single_instance.h"

#include <sddl.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace mivo::host {
namespace {

constexpr wchar_t kBaseName[] = L"MivoCRMDesktop-";
constexpr wchar_t kWindowClass[] = L"MivoSingleInstanceHandOver";
constexpr UINT kTakeHandOver = WM_APP + 1;
constexpr DWORD kRetryMilliseconds = 25;
// How long the holder gives a client to send its message and to read the answer: a client
// that connects and stays silent must not keep later starts out.
constexpr DWORD kClientMilliseconds = 2000;
constexpr DWORD kReplyAtLeastMilliseconds = 1000;

struct HandleCloser {
    HANDLE handle;
    ~HandleCloser() {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
};

// The TOKEN_USER of a process's token; empty when it cannot be read.
std::vector<BYTE> TokenUserOf(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) {
        return {};
    }
    HandleCloser closer{token};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        return {};
    }
    return buffer;
}

PSID SidOf(std::vector<BYTE>& tokenUser) {
    return reinterpret_cast<TOKEN_USER*>(tokenUser.data())->User.Sid;
}

std::optional<std::wstring> CurrentUserSidText() {
    std::vector<BYTE> user = TokenUserOf(GetCurrentProcess());
    wchar_t* text = nullptr;
    if (user.empty() || !ConvertSidToStringSidW(SidOf(user), &text)) {
        return std::nullopt;
    }
    std::wstring sid(text);
    LocalFree(text);
    return sid;
}

bool RunsAsCurrentUser(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) {
        return false;
    }
    HandleCloser closer{process};
    std::vector<BYTE> theirs = TokenUserOf(process);
    std::vector<BYTE> ours = TokenUserOf(GetCurrentProcess());
    return !theirs.empty() && !ours.empty() && EqualSid(SidOf(theirs), SidOf(ours));
}

// Full access for the current user and nobody else, for the mutex and the pipe.
class UserOnlySecurity {
public:
    UserOnlySecurity() {
        std::optional<std::wstring> sid = CurrentUserSidText();
        if (!sid) {
            return;
        }
        std::wstring sddl = L"D:P(A;;GA;;;" + *sid + L")";
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                 &descriptor, nullptr)) {
            attributes.lpSecurityDescriptor = descriptor;
        }
    }
    ~UserOnlySecurity() {
        if (descriptor != nullptr) {
            LocalFree(descriptor);
        }
    }
    UserOnlySecurity(const UserOnlySecurity&) = delete;
    UserOnlySecurity& operator=(const UserOnlySecurity&) = delete;

    // Null without a descriptor: the objects then get the process's default security.
    SECURITY_ATTRIBUTES* Attributes() { return descriptor != nullptr ? &attributes : nullptr; }

private:
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

struct IoResult {
    bool finished = false; // false: timed out or stopped, and cancelled
    DWORD error = ERROR_SUCCESS;
    DWORD bytes = 0;
};

// Waits for an overlapped operation that started (or failed) with `started`, at most
// milliseconds or until stop is set; an unfinished operation is cancelled before returning.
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
    if (!GetOverlappedResult(file, &overlapped, &result.bytes, TRUE)) {
        result.error = GetLastError();
    }
    return result;
}

bool ValidUtf8(std::string_view text) {
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                               static_cast<int>(text.size()), nullptr, 0) > 0;
}

bool CarriableLink(std::string_view link) {
    if (link.empty() || link.size() > kMaxHandOverLinkBytes || !IsLinkArgument(link)) {
        return false;
    }
    // The message's lines end with \n; no control character has a place in a link.
    bool controls = std::any_of(link.begin(), link.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    return !controls && ValidUtf8(link);
}

bool IsSchemeStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSchemeCharacter(char c) {
    return IsSchemeStart(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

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

bool IsLinkArgument(std::string_view argument) {
    size_t colon = argument.find(':');
    if (colon == std::string_view::npos || colon < 2 || colon + 1 == argument.size() ||
        !IsSchemeStart(argument[0])) {
        return false;
    }
    return std::all_of(argument.begin(), argument.begin() + colon, IsSchemeCharacter);
}

std::optional<std::string> FirstLinkArgument(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (IsLinkArgument(argument)) {
            return argument;
        }
    }
    return std::nullopt;
}

std::optional<std::string> ComposeHandOver(const std::optional<std::string>& link) {
    std::string message(kHandOverHeader);
    if (link) {
        if (!CarriableLink(*link)) {
            return std::nullopt;
        }
        message += *link;
        message += '\n';
    }
    return message;
}

std::optional<HandOver> ParseHandOver(std::string_view message) {
    if (message.size() > kMaxHandOverBytes || !message.starts_with(kHandOverHeader)) {
        return std::nullopt;
    }
    std::string_view rest = message.substr(kHandOverHeader.size());
    if (rest.empty()) {
        return HandOver{};
    }
    if (!rest.ends_with('\n')) {
        return std::nullopt;
    }
    rest.remove_suffix(1);
    if (!CarriableLink(rest)) {
        return std::nullopt;
    }
    return HandOver{std::string(rest)};
}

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
        ULONGLONG now = GetTickCount64();
        if (GetLastError() != ERROR_PIPE_BUSY || now >= deadline ||
            !WaitNamedPipeW(pipeName.c_str(), static_cast<DWORD>(deadline - now))) {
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

// The pipe's thread takes one client at a time; an accepted hand-over goes to the claiming
// thread through a message-only window, and the client gets its answer once that has run.
struct SingleInstance::Listener {
    HANDLE pipe = nullptr;
    Handler handler;
    HWND window = nullptr;
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE handled = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE io = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = nullptr;

    std::mutex lock;
    std::optional<HandOver> pending;
    bool accepted = false;

    ~Listener() {
        CloseHandle(stop);
        CloseHandle(handled);
        CloseHandle(io);
    }

    void TakePending() {
        std::optional<HandOver> handOver;
        {
            std::lock_guard<std::mutex> guard(lock);
            handOver = std::move(pending);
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

    HandOverReply Deliver(HandOver handOver) {
        {
            std::lock_guard<std::mutex> guard(lock);
            pending = std::move(handOver);
            accepted = false;
        }
        if (!PostMessageW(window, kTakeHandOver, 0, 0)) {
            return HandOverReply::NotNow;
        }
        HANDLE handles[2] = {handled, stop};
        if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0) {
            return HandOverReply::NotNow;
        }
        std::lock_guard<std::mutex> guard(lock);
        return accepted ? HandOverReply::Accepted : HandOverReply::NotNow;
    }

    void Serve() {
        std::string buffer(kMaxHandOverBytes, '\0');
        OVERLAPPED overlapped{};
        overlapped.hEvent = io;
        BOOL started =
            ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr, &overlapped);
        IoResult read = FinishIo(pipe, overlapped, started, kClientMilliseconds, stop);
        if (!read.finished || (read.error != ERROR_SUCCESS && read.error != ERROR_MORE_DATA)) {
            return;
        }
        // A message larger than the buffer arrives as ERROR_MORE_DATA and is refused whole.
        std::optional<HandOver> handOver;
        if (read.error == ERROR_SUCCESS) {
            handOver = ParseHandOver(std::string_view(buffer.data(), read.bytes));
        }
        char reply =
            static_cast<char>(handOver ? Deliver(std::move(*handOver)) : HandOverReply::Refused);
        overlapped = {};
        overlapped.hEvent = io;
        started = WriteFile(pipe, &reply, 1, nullptr, &overlapped);
        IoResult written = FinishIo(pipe, overlapped, started, kClientMilliseconds, stop);
        if (!written.finished || written.error != ERROR_SUCCESS) {
            return;
        }
        // Disconnecting throws away what the client has not read yet: wait for it to close
        // its end, reading past whatever it still sends.
        for (;;) {
            overlapped = {};
            overlapped.hEvent = io;
            started = ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr,
                               &overlapped);
            IoResult rest = FinishIo(pipe, overlapped, started, kClientMilliseconds, stop);
            if (!rest.finished || (rest.error != ERROR_SUCCESS && rest.error != ERROR_MORE_DATA)) {
                return;
            }
        }
    }

    void Run() {
        while (WaitForSingleObject(stop, 0) == WAIT_TIMEOUT) {
            OVERLAPPED overlapped{};
            overlapped.hEvent = io;
            bool connected = ConnectNamedPipe(pipe, &overlapped) != FALSE;
            DWORD error = connected ? ERROR_SUCCESS : GetLastError();
            if (error == ERROR_PIPE_CONNECTED) {
                connected = true;
            } else if (error == ERROR_IO_PENDING) {
                IoResult result = FinishIo(pipe, overlapped, FALSE, INFINITE, stop);
                connected = result.finished && result.error == ERROR_SUCCESS;
            } else if (error != ERROR_SUCCESS && error != ERROR_NO_DATA) {
                // ERROR_NO_DATA: a client came and went before it was taken. Anything else
                // means the pipe is broken; later starts then wait for the mutex.
                return;
            }
            if (connected) {
                Serve();
            }
            DisconnectNamedPipe(pipe);
        }
    }

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == kTakeHandOver) {
            auto* self = reinterpret_cast<Listener*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            if (self != nullptr) {
                self->TakePending();
            }
            return 0;
        }
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }

    static DWORD WINAPI ThreadMain(void* self) {
        static_cast<Listener*>(self)->Run();
        return 0;
    }
};

SingleInstance::Claim SingleInstance::ClaimInstance(const InstanceNames& names,
                                                    std::string_view handOver,
                                                    DWORD patienceMilliseconds) {
    UserOnlySecurity security;
    ULONGLONG deadline = GetTickCount64() + patienceMilliseconds;
    for (;;) {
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
            return {Outcome::First, std::unique_ptr<SingleInstance>(new SingleInstance(
                                        mutex, pipe == INVALID_HANDLE_VALUE ? nullptr : pipe))};
        }
        CloseHandle(mutex);
        ULONGLONG now = GetTickCount64();
        DWORD remaining = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        switch (
            SendHandOver(names.pipe, handOver, std::max(remaining, kReplyAtLeastMilliseconds))) {
        case HandOverResult::Accepted:
            return {Outcome::HandedOver, nullptr};
        case HandOverResult::Refused:
            return {Outcome::Refused, nullptr};
        case HandOverResult::NoAnswer:
            break;
        }
        if (GetTickCount64() >= deadline) {
            return {Outcome::Unanswered, nullptr};
        }
        Sleep(kRetryMilliseconds);
    }
}

SingleInstance::SingleInstance(HANDLE mutex, HANDLE pipe) : mutex(mutex), pipe(pipe) {
}

SingleInstance::~SingleInstance() {
    if (listener != nullptr) {
        SetEvent(listener->stop);
        WaitForSingleObject(listener->thread, INFINITE);
        CloseHandle(listener->thread);
        DestroyWindow(listener->window);
    }
    if (pipe != nullptr) {
        CloseHandle(pipe);
    }
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

bool SingleInstance::Listen(Handler handler) {
    if (pipe == nullptr || listener != nullptr) {
        return false;
    }
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Listener::WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return false;
    }
    auto created = std::make_unique<Listener>();
    created->pipe = pipe;
    created->handler = std::move(handler);
    created->window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
    if (created->window == nullptr) {
        return false;
    }
    SetWindowLongPtrW(created->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created.get()));
    created->thread = CreateThread(nullptr, 0, Listener::ThreadMain, created.get(), 0, nullptr);
    if (created->thread == nullptr) {
        DestroyWindow(created->window);
        return false;
    }
    listener = std::move(created);
    return true;
}

} // namespace mivo::host

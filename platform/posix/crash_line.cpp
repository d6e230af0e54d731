#include "crash_line.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include <execinfo.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace mivo {
namespace {

constexpr std::array kFatalSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 64;

std::atomic<int> crashFile{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

// Composes a line without printf or malloc, neither of which a signal handler may call.
class LineBuffer {
public:
    void text(const char* text) {
        while (*text && m_used < sizeof m_bytes) {
            m_bytes[m_used++] = *text++;
        }
    }
    void decimal(std::int64_t value) {
        std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                            : static_cast<std::uint64_t>(value);
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0) {
            text("-");
        }
        while (count > 0 && m_used < sizeof m_bytes) {
            m_bytes[m_used++] = digits[--count];
        }
    }
    void hex(std::uintptr_t value) {
        text("0x");
        for (int shift = static_cast<int>(sizeof value * 8) - 4; shift >= 0; shift -= 4) {
            const char digit[2] = {"0123456789abcdef"[(value >> shift) & 0xF], '\0'};
            text(digit);
        }
    }
    void writeTo(int fd) const {
        std::size_t done = 0;
        while (done < m_used) {
            const ssize_t written = ::write(fd, m_bytes + done, m_used - done);
            if (written <= 0) {
                return;
            }
            done += static_cast<std::size_t>(written);
        }
    }

private:
    char m_bytes[256];
    std::size_t m_used = 0;
};

const char* signalName(int number) {
    switch (number) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "SIGNAL";
    }
}

void onFatalSignal(int number, siginfo_t* info, void*) {
    const int saved = errno;
    const int fd = crashFile.load();
    // Positive codes come from the kernel: a fault at an address. The others were sent (kill,
    // abort's raise), and the sender is what there is to tell.
    const bool fault = info && info->si_code > 0 && number != SIGABRT;
    if (fd >= 0) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const auto thread = static_cast<std::int64_t>(::syscall(SYS_gettid));
        const std::int64_t process = ::getpid();
        LineBuffer line;
        line.text("crash pid=");
        line.decimal(process);
        line.text(thread == process ? " thread=main" : " thread=");
        if (thread != process) {
            line.decimal(thread);
        }
        line.text(" signal=");
        line.text(signalName(number));
        line.text(" number=");
        line.decimal(number);
        if (fault) {
            line.text(" address=");
            line.hex(reinterpret_cast<std::uintptr_t>(info->si_addr));
        } else if (info) {
            line.text(" sender=");
            line.decimal(info->si_pid);
        }
        line.text(" time=");
        line.decimal(now.tv_sec);
        line.text("\n");
        line.writeTo(fd);
        void* frames[kMaxFrames];
        const int count = ::backtrace(frames, kMaxFrames);
        ::backtrace_symbols_fd(frames, count, fd);
    }
    errno = saved;
    // SA_RESETHAND has put the default action back. A fault happens again when the handler
    // returns, now with that action; a sent signal has to be sent once more.
    if (!fault) {
        ::raise(number);
    }
}

} // namespace

bool installCrashLine() {
    static bool installed = false;
    if (installed) {
        return true;
    }
    // backtrace() loads the unwinder on its first call, which must not happen in the handler.
    void* warmUp[1];
    ::backtrace(warmUp, 1);
    // Of the main thread; a stack overflow there still has room for the handler.
    static std::array<char, 64 * 1024> alternateStack;
    stack_t stack{};
    stack.ss_sp = alternateStack.data();
    stack.ss_size = alternateStack.size();
    if (::sigaltstack(&stack, nullptr) != 0) {
        return false;
    }
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    for (const int number : kFatalSignals) {
        if (::sigaction(number, &action, nullptr) != 0) {
            return false;
        }
    }
    installed = true;
    return true;
}

void setCrashLineFile(int fileDescriptor) {
    crashFile.store(fileDescriptor);
}

} // namespace mivo

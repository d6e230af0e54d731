// The crash line: what the program writes when it dies of a fault or an abort. Qt-free; the
// handler uses only async-signal-safe calls.
#pragma once

namespace mivo {

inline constexpr char kCrashLineFileName[] = "crash.log";

// Catches SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT on an alternate stack (a stack overflow
// still leaves a line). The handler writes one crash line and the faulting thread's backtrace
// to the file given to setCrashLineFile, then lets the signal end the process as it would have
// without it, so a core dump and the desktop's crash handler still see it. Once per process;
// false when the handlers could not be installed.
bool installCrashLine();

// Where the handler writes; -1 for nowhere. The descriptor stays open for the process's life.
void setCrashLineFile(int fileDescriptor);

} // namespace mivo

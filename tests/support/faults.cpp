/*
 * Turns the name of a fault into the real thing inside the calling process. Exit codes tell a
 * failed attempt from a signal: 4 when the mapped file could not be prepared, 5 when the fault
 * left the process running.
 */
#include "faults.h"

#include <cstdlib>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace mivo::test {
namespace {

volatile int zero = 0;
// Not a constant: 1 / x is compiled to a comparison that never divides.
volatile int numerator = 7;

// Each frame takes stack space the compiler cannot leave out.
int overflow(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    // Reading the frame after the call keeps it in use, so the recursion cannot become a loop.
    return overflow(depth + 1) + frame[0];
}

void pastMappedEnd(const std::filesystem::path& scratch) {
    const int fd = ::open((scratch / "mapped").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::ftruncate(fd, 4096) != 0) {
        std::_Exit(4);
    }
    auto* page = static_cast<volatile char*>(
        ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    // Emptying the file after mapping it leaves the page without backing, so the write below
    // raises SIGBUS.
    if (page == MAP_FAILED || ::ftruncate(fd, 0) != 0) {
        std::_Exit(4);
    }
    page[0] = 1;
}

} // namespace

bool faultNow(const std::string& kind, const std::filesystem::path& scratch) {
    if (kind == "segv") {
        *reinterpret_cast<volatile int*>(0x2a) = 1;
    } else if (kind == "overflow") {
        zero = overflow(0);
    } else if (kind == "bus") {
        pastMappedEnd(scratch);
    } else if (kind == "fpe") {
        zero = numerator / zero;
    } else if (kind == "ill") {
        __builtin_trap();
    } else if (kind == "abort") {
        std::abort();
    } else {
        return false;
    }
    std::_Exit(5);
}

} // namespace mivo::test

// Faults on purpose, for the tests of the crash line: each ends the process with its signal.
#pragma once

#include <filesystem>
#include <string>

namespace mivo::test {

// "segv" (a write to address 0x2a), "overflow" (the stack), "bus" (past a mapped file's end,
// made in `scratch`), "fpe" (an integer divided by zero), "ill" (a trap instruction) or
// "abort". False for a kind it does not know; otherwise it does not return.
bool faultNow(const std::string& kind, const std::filesystem::path& scratch);

} // namespace mivo::test

#pragma once

#include <cstddef>
#include <string>

namespace devserver {

// Lower-case hex text from the system's random source, for tokens and session ids.
std::string randomHex(std::size_t byteCount);

} // namespace devserver

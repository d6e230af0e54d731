/*
 * Draws one random_device value per byte and writes its low eight bits as two hex digits, so
 * randomHex(20) gives 40 characters.
 */
#include "random_text.h"

#include <random>

namespace devserver {

std::string randomHex(std::size_t byteCount) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device source;
    std::string out;
    out.reserve(byteCount * 2);
    for (std::size_t i = 0; i < byteCount; ++i) {
        const auto byte = source() & 0xFFu;
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
    return out;
}

} // namespace devserver

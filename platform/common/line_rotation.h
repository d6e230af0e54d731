// When a file kept in two generations is set aside before an append: the same rule for the
// POSIX and the Win32 appends.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mivo {

// True when a line of `lineBytes` could take a file of `fileBytes` past `maximumBytes`, counting
// one byte more for the line feed that may have to close a torn last line first. An empty file
// is never set aside: a line longer than the maximum then stands alone in it.
bool rotatesBeforeAppending(std::uintmax_t fileBytes, std::size_t lineBytes,
                            std::uintmax_t maximumBytes);

} // namespace mivo

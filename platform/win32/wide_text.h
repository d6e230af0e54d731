// UTF-8 <-> UTF-16 for the Win32 calls: the rest of the program keeps text in UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace mivo::win32 {

// Invalid sequences become U+FFFD rather than failing: names and paths are passed on as well as
// they can be.
std::wstring ToWide(std::string_view utf8);
std::string ToUtf8(std::wstring_view utf16);

} // namespace mivo::win32

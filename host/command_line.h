#pragma once

#include <string>
#include <vector>

namespace mivo::host {

// The process's arguments after the program path, one UTF-8 entry per argument.
std::vector<std::string> CollectArguments();

// Empty for null, and for text that is not valid UTF-16.
std::string WideToUtf8(const wchar_t* text);

} // namespace mivo::host

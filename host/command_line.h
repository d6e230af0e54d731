#pragma once

#include <string>
#include <vector>

namespace mivo::host {

// The process's arguments after the program path, one UTF-8 entry per argument.
std::vector<std::string> CollectArguments();

// A start with exactly the one argument "--hidden" (login_start.h's, which the Run key
// passes): no other argument list is taken for it, a link that holds the word least of all.
bool IsHiddenStart(const std::vector<std::string>& arguments);

// Empty for null, and for text that is not valid UTF-16.
std::string WideToUtf8(const wchar_t* text);

} // namespace mivo::host

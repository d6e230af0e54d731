#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace mivo::testing {

// The web engine's helper processes that this test program started itself (never another
// program's), whose command line names `--type=<type>`, such as the two "zygote" processes.
// Renderers are forked by a zygote and keep its command line, so they are not among them.
std::vector<pid_t> engineHelpers(const std::string& type);

} // namespace mivo::testing

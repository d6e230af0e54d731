#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace mivo::testing {

// The web engine's helper processes that descend from this test program (never another
// program's), whose command line names `--type=<type>`: "renderer", "zygote", "gpu-process".
std::vector<pid_t> engineProcesses(const std::string& type);

} // namespace mivo::testing

// Runs the built MivoCRM.exe (linked with the stand-in engine) as a separate process.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mivo::test {

struct HostLaunch {
    std::wstring arguments; // the command line after the program path
    std::vector<std::pair<std::wstring, std::wstring>> environment;
    bool closeWhenShown = true;
};

struct HostRun {
    bool finished = false; // false: killed after the time-out
    DWORD exitCode = 0;
    std::string output; // stdout and stderr
    bool windowShown = false;
    std::wstring shownTitle;
    // What the stand-in engine received: key -> values in order (see MIVO_STANDIN_REPORT).
    std::map<std::string, std::vector<std::string>> received;
};

std::wstring hostExecutablePath();
HostRun runHostExecutable(const HostLaunch& launch);

} // namespace mivo::test

// Runs the built MivoCRM.exe as a separate process, from a folder where the stand-in engine is
// its MivoEngine.dll.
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
    bool detachedFromConsole = false; // no access to this process's console
    bool underDebugger = false;       // this process debugs it
};

struct HostRun {
    bool finished = false; // false: killed after the time-out
    DWORD processId = 0;
    DWORD exitCode = 0;
    std::string output; // stdout and stderr
    bool windowShown = false;
    std::wstring shownTitle;
    // What the stand-in engine received: key -> values in order (see MIVO_STANDIN_REPORT).
    std::map<std::string, std::vector<std::string>> received;
};

// The product's MivoCRM.exe, and the copy of it that runs with the stand-in engine.
std::wstring HostExecutablePath();
std::wstring StandInHostExecutablePath();
HostRun RunHostExecutable(const HostLaunch& launch);

} // namespace mivo::test

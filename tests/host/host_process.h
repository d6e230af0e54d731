// Runs the built MivoCRM.exe as a separate process, from a folder where the stand-in engine is
// its MivoEngine.dll.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <optional>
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
// Where that copy's run marker lives: the product's log folder in roaming application data.
std::wstring StandInHostRunMarkerPath();
HostRun RunHostExecutable(const HostLaunch& launch);

using HostReport = std::map<std::string, std::vector<std::string>>;

// The stand-in host as a process that keeps running while the test goes on; killed at the end
// when it is still there.
class RunningHost {
public:
    explicit RunningHost(const HostLaunch& launch = {});
    ~RunningHost();
    RunningHost(const RunningHost&) = delete;
    RunningHost& operator=(const RunningHost&) = delete;

    bool Started() const { return process.hProcess != nullptr; }
    DWORD ProcessId() const { return process.dwProcessId; }
    // Its visible host window, waited for; null when none shows while it runs.
    HWND WaitForShownWindow();
    // Its host window, shown or hidden, waited for; null when none is made while it runs.
    HWND WaitForWindow();
    // What the stand-in engine wrote so far.
    HostReport Report() const;
    // Waits until the report satisfies done; false when the process ends or never gets there.
    bool WaitForReport(const std::function<bool(const HostReport&)>& done) const;
    // Closes its window as the user would; the exit code, or nothing when it does not end.
    std::optional<DWORD> Close();
    // The exit code once it ends by itself; nothing when it does not end within the bound.
    std::optional<DWORD> WaitForExit();
    bool Running() const;
    // Ends it at once, as a crash would.
    void Kill();
    std::string Output() const;

private:
    PROCESS_INFORMATION process{};
    std::wstring outputPath;
    std::wstring reportPath;
};

// A new empty file in the temporary folder, and a whole file's bytes.
std::wstring TemporaryFile(const wchar_t* prefix);
std::string ReadWholeFile(const std::wstring& path);

// A file a child process inherits as its standard output and error, and the start-up
// information that hands it over.
HANDLE CreateInheritableOutput(const std::wstring& path);
STARTUPINFOW StartupWritingTo(HANDLE output);

// Waits until done() holds; false when it does not within the test's bound.
bool WaitUntil(const std::function<bool()>& done);

} // namespace mivo::test

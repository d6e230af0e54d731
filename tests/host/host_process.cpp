#include "host_process.h"

#include "application_support_folder.h"
#include "folder_names.h"
#include "run_marker.h"
#include "win32_window.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace mivo::test {
namespace {

// Bounds each wait on its own: a run that has to be killed can take this long until its deadline
// and as long again to end.
constexpr DWORD kTimeoutMilliseconds = 20000;

// The quotes keep a path with spaces in one piece. The arguments go in as they are, so the caller
// does their quoting.
std::wstring CommandLine(const std::wstring& executable, const HostLaunch& launch) {
    std::wstring commandLine = L"\"" + executable + L"\"";
    if (!launch.arguments.empty()) {
        commandLine += L" " + launch.arguments;
    }
    return commandLine;
}

// Two digits make a byte: "6d69" gives "mi". A single character left at the end is dropped, be it
// half a byte or the CR of a line end; a pair that does not start with a hex digit makes stoi
// throw.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// A key that comes again adds to its list in file order. "entry=" gives one empty value, which
// differs from a key that is absent; a line without "=" is skipped.
std::map<std::string, std::vector<std::string>> ParseReport(const std::string& text) {
    std::map<std::string, std::vector<std::string>> report;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        size_t equals = line.find('=');
        if (equals != std::string::npos) {
            report[line.substr(0, equals)].push_back(FromHex(line.substr(equals + 1)));
        }
    }
    return report;
}

// The current environment with the launch's variables added; double-null terminated.
std::wstring EnvironmentBlock(const HostLaunch& launch) {
    std::wstring block;
    wchar_t* current = GetEnvironmentStringsW();
    // Each entry ends in a null and an empty entry ends the list: in "A=1", "B=22" the steps are 4
    // and 5 characters, and then *entry is 0.
    for (const wchar_t* entry = current; *entry != 0; entry += wcslen(entry) + 1) {
        block.append(entry).push_back(L'\0');
    }
    FreeEnvironmentStringsW(current);
    for (const auto& [name, value] : launch.environment) {
        block.append(name + L"=" + value).push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

// Carries one search into the EnumWindows callback and its result out; found stays null when
// nothing matches.
struct ShownWindow {
    DWORD processId;
    HWND found = nullptr;
    bool shownOnly = true;
};

BOOL CALLBACK FindShownHostWindow(HWND hwnd, LPARAM lparam) {
    auto* search = reinterpret_cast<ShownWindow*>(lparam);
    DWORD processId = 0;
    GetWindowThreadProcessId(hwnd, &processId);
    wchar_t className[64] = {};
    GetClassNameW(hwnd, className, 64);
    if (processId == search->processId && lstrcmpW(className, host::kWindowClassName) == 0 &&
        (!search->shownOnly || IsWindowVisible(hwnd))) {
        search->found = hwnd;
        // FALSE stops the enumeration, so the first match is kept.
        return FALSE;
    }
    return TRUE;
}

// Plays the debugger for a while: takes the process's debug events and lets it go on. True
// once the process has ended.
bool DebugUntilExit(HANDLE process) {
    DEBUG_EVENT event{};
    // Takes at most one event and waits 20 ms at most, so the caller can look for the window and
    // at its deadline in between. Debug events come only to the thread that created the process,
    // so this has to run on that thread.
    if (WaitForDebugEvent(&event, 20)) {
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            // The handle in this event is the debugger's to close; the same goes for each DLL's
            // below.
            CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            CloseHandle(event.u.LoadDll.hFile);
            break;
        case EXCEPTION_DEBUG_EVENT:
            // The loader's breakpoint is the debugger's; anything else is the program's own.
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
                // Passes the exception on to the program's own handlers; DBG_CONTINUE would count
                // it as handled.
                status = DBG_EXCEPTION_NOT_HANDLED;
            }
            break;
        default:
            break;
        }
        // The process stands still from the event until this call.
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
    return WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
}

} // namespace

// With 0 as its number GetTempFileNameW picks an unused name and creates the file, which is then
// the caller's to delete.
std::wstring TemporaryFile(const wchar_t* prefix) {
    wchar_t folder[MAX_PATH];
    wchar_t file[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, prefix, 0, file);
    return file;
}

// Binary mode keeps CR LF as written, which the expected outputs rely on. A file that cannot be
// opened reads as empty.
std::string ReadWholeFile(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

HANDLE CreateInheritableOutput(const std::wstring& path) {
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    // Sharing lets ReadWholeFile open the file while the child still has it open for writing.
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

STARTUPINFOW StartupWritingTo(HANDLE output) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    return startup;
}

// Asks done() before it looks at the clock, so done() runs at least once, then again after each
// message or 10 ms.
bool WaitUntil(const std::function<bool()>& done) {
    ULONGLONG deadline = GetTickCount64() + kTimeoutMilliseconds;
    while (!done()) {
        if (GetTickCount64() > deadline) {
            return false;
        }
        // Handles this thread's messages meanwhile: a window of the test may be asked to give
        // up the foreground.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

// Takes only the arguments and the environment from the launch; its console, debugger and closing
// options have no effect here.
RunningHost::RunningHost(const HostLaunch& launch)
    : outputPath(TemporaryFile(L"out")), reportPath(TemporaryFile(L"rep")) {
    HostLaunch withReport = launch;
    withReport.environment.emplace_back(L"MIVO_STANDIN_REPORT", reportPath);
    HANDLE output = CreateInheritableOutput(outputPath);
    STARTUPINFOW startup = StartupWritingTo(output);
    const std::wstring executable = StandInHostExecutablePath();
    std::wstring commandLine = CommandLine(executable, launch);
    std::wstring environment = EnvironmentBlock(withReport);
    if (!CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup,
                        &process)) {
        // A null process handle is what Started() reads as a failed start.
        process = {};
    }
    // The child has its own inherited handle, so this one is no longer needed.
    CloseHandle(output);
}

RunningHost::~RunningHost() {
    if (Started()) {
        // The process has to be gone before the files are deleted, since its open output handle
        // does not share deletion. For one that has already ended, Kill changes nothing.
        Kill();
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    DeleteFileW(outputPath.c_str());
    DeleteFileW(reportPath.c_str());
}

HWND RunningHost::WaitForShownWindow() {
    ShownWindow search{process.dwProcessId};
    WaitUntil([&] {
        EnumWindows(FindShownHostWindow, reinterpret_cast<LPARAM>(&search));
        // Anything but a time-out ends the wait: the process has ended, or there is no process to
        // wait for.
        return search.found != nullptr || WaitForSingleObject(process.hProcess, 0) != WAIT_TIMEOUT;
    });
    return search.found;
}

HWND RunningHost::WaitForWindow() {
    ShownWindow search{process.dwProcessId, nullptr, false};
    WaitUntil([&] {
        EnumWindows(FindShownHostWindow, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr || WaitForSingleObject(process.hProcess, 0) != WAIT_TIMEOUT;
    });
    return search.found;
}

HostReport RunningHost::Report() const {
    return ParseReport(ReadWholeFile(reportPath));
}

bool RunningHost::WaitForReport(const std::function<bool(const HostReport&)>& done) const {
    // Kept apart from WaitUntil's result, which is also true when the process ended without the
    // report getting there.
    bool reached = false;
    WaitUntil([&] {
        reached = done(Report());
        return reached || WaitForSingleObject(process.hProcess, 0) != WAIT_TIMEOUT;
    });
    return reached;
}

// Looks for a visible window once, without waiting. When there is none, nothing is posted and this
// only waits for the process to end by itself.
std::optional<DWORD> RunningHost::Close() {
    ShownWindow search{process.dwProcessId};
    EnumWindows(FindShownHostWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
        PostMessageW(search.found, WM_CLOSE, 0, 0);
    }
    return WaitForExit();
}

std::optional<DWORD> RunningHost::WaitForExit() {
    if (WaitForSingleObject(process.hProcess, kTimeoutMilliseconds) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    return exitCode;
}

bool RunningHost::Running() const {
    return WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT;
}

void RunningHost::Kill() {
    TerminateProcess(process.hProcess, 255);
    // TerminateProcess returns before the process is gone, so wait for it.
    WaitForSingleObject(process.hProcess, kTimeoutMilliseconds);
}

std::string RunningHost::Output() const {
    return ReadWholeFile(outputPath);
}

std::wstring HostExecutablePath() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return (std::filesystem::path(self).parent_path() / L"MivoCRM.exe").wstring();
}

std::wstring StandInHostExecutablePath() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return (std::filesystem::path(self).parent_path() / L"standin-host" / L"MivoCRM.exe").wstring();
}

std::wstring StandInHostRunMarkerPath() {
    const std::filesystem::path folder(
        win32::ApplicationSupportFolder(*win32::RoamingAppDataFolder(), StandInHostExecutablePath()));
    return (folder / kLogFolderName / kRunMarkerFileName).wstring();
}

HostRun RunHostExecutable(const HostLaunch& launch) {
    HostRun run;
    std::wstring outputPath = TemporaryFile(L"out");
    std::wstring reportPath = TemporaryFile(L"rep");
    HostLaunch withReport = launch;
    withReport.environment.emplace_back(L"MIVO_STANDIN_REPORT", reportPath);

    HANDLE output = CreateInheritableOutput(outputPath);
    STARTUPINFOW startup = StartupWritingTo(output);

    const std::wstring executable = StandInHostExecutablePath();
    std::wstring commandLine = CommandLine(executable, launch);
    std::wstring environment = EnvironmentBlock(withReport);
    PROCESS_INFORMATION process{};
    DWORD flags = CREATE_UNICODE_ENVIRONMENT;
    if (launch.detachedFromConsole) {
        flags |= DETACHED_PROCESS;
    }
    if (launch.underDebugger) {
        // Debugs the host alone, not processes it starts.
        flags |= DEBUG_ONLY_THIS_PROCESS;
    }
    BOOL started = CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                  flags, environment.data(), nullptr, &startup, &process);
    CloseHandle(output);
    if (started) {
        run.processId = process.dwProcessId;
        bool closing = false;
        bool killed = false;
        ULONGLONG deadline = GetTickCount64() + kTimeoutMilliseconds;
        // Under the debugger the wait must also serve debug events, or the host would stop at its
        // first one. Either way a pass waits about 20 ms.
        while (launch.underDebugger ? !DebugUntilExit(process.hProcess)
                                    : WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT) {
            ShownWindow search{process.dwProcessId};
            EnumWindows(FindShownHostWindow, reinterpret_cast<LPARAM>(&search));
            // The title is read once, when the window is first seen.
            if (search.found != nullptr && !run.windowShown) {
                run.windowShown = true;
                wchar_t title[128] = {};
                GetWindowTextW(search.found, title, 128);
                run.shownTitle = title;
            }
            if (search.found != nullptr && launch.closeWhenShown && !closing) {
                closing = true;
                PostMessageW(search.found, WM_CLOSE, 0, 0);
            }
            if (GetTickCount64() > deadline) {
                TerminateProcess(process.hProcess, 255);
                WaitForSingleObject(process.hProcess, kTimeoutMilliseconds);
                killed = true;
                break;
            }
        }
        // Stays false for a process that did not start. A killed one also has false here, with 255
        // as its exit code.
        run.finished = !killed;
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // Read after the process has ended, so both files are complete.
    run.output = ReadWholeFile(outputPath);
    run.received = ParseReport(ReadWholeFile(reportPath));
    DeleteFileW(outputPath.c_str());
    DeleteFileW(reportPath.c_str());
    return run;
}

} // namespace mivo::test

// Records the host's calls of a few Win32 functions (through ImportHook) while passing them on,
// so that tests can see what the host asked of the system, including what it did not ask.
#pragma once

#include "import_hook.h"

#include <windows.h>

#include <string>
#include <vector>

namespace mivo::test {

class DefWindowProcRecorder {
public:
    DefWindowProcRecorder();
    ~DefWindowProcRecorder();
    int Count(HWND window, UINT message) const;

private:
    static LRESULT WINAPI Record(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    struct Call {
        HWND window;
        UINT message;
    };
    std::vector<Call> calls;
    ImportHook hook;
};

class ShowWindowRecorder {
public:
    ShowWindowRecorder();
    ~ShowWindowRecorder();
    // The show commands passed for the window, in order.
    std::vector<int> Commands(HWND window) const;
    // The show commands passed for any top-level window of the host's class.
    std::vector<int> HostWindowCommands() const;

private:
    static BOOL WINAPI Record(HWND window, int command);
    struct Call {
        HWND window;
        int command;
        bool hostWindow;
    };
    std::vector<Call> calls;
    ImportHook hook;
};

struct DarkModeCall {
    DWORD attribute;
    BOOL value;
    DWORD size;
    bool operator==(const DarkModeCall&) const = default;
};
std::ostream& operator<<(std::ostream& out, const DarkModeCall& call);

class DwmAttributeRecorder {
public:
    DwmAttributeRecorder();
    ~DwmAttributeRecorder();
    std::vector<DarkModeCall> Calls(HWND window) const;

private:
    static HRESULT WINAPI Record(HWND window, DWORD attribute, LPCVOID value, DWORD size);
    struct Call {
        HWND window;
        DarkModeCall call;
    };
    std::vector<Call> recorded;
    ImportHook hook;
};

// Counts registrations and unregistrations of the host's window class.
class WindowClassRecorder {
public:
    WindowClassRecorder();
    ~WindowClassRecorder();
    int registrations = 0;
    int unregistrations = 0;

private:
    static ATOM WINAPI RecordRegister(const WNDCLASSW* windowClass);
    static BOOL WINAPI RecordUnregister(LPCWSTR className, HINSTANCE instance);
    ImportHook registerHook;
    ImportHook unregisterHook;
};

} // namespace mivo::test

/*
 * Hooks a few imported Win32 functions and notes the calls made through them, so a test can ask
 * afterwards what happened. Each recorder's constructor places its hook and then publishes itself
 * in a file-level pointer, through which the static replacement functions find it. They store the
 * call and forward it to the original, except for DwmSetWindowAttribute, which is answered here.
 * Keep at most one recorder of each type alive: a second would take over the pointer, and
 * destroying either clears it.
 */
#include "call_recorders.h"

#include "win32_window.h"

#include <gtest/gtest.h>

#include <ostream>

namespace mivo::test {
namespace {

// Windows fixes the signatures of the replacement functions, which leaves no parameter for an
// object; these pointers stand in for it and are null while no recorder exists.
DefWindowProcRecorder* defWindowProcRecorder = nullptr;
ShowWindowRecorder* showWindowRecorder = nullptr;
DwmAttributeRecorder* dwmAttributeRecorder = nullptr;
WindowClassRecorder* windowClassRecorder = nullptr;

// A hook that is not in place would make every "never called" check pass.
void ExpectInstalled(const ImportHook& hook, const char* function) {
    // ADD_FAILURE marks the test as failed but lets the constructor finish.
    if (!hook.Installed()) {
        ADD_FAILURE() << "the test executable does not import " << function;
    }
}

// A class may be given as an atom instead of a string. Such a value is no readable address, so it
// is ruled out before the comparison.
bool IsHostClass(LPCWSTR className) {
    return !IS_INTRESOURCE(className) && lstrcmpW(className, host::kWindowClassName) == 0;
}

// If the name cannot be fetched, the zeroed buffer stays an empty string and does not match.
bool IsHostWindow(HWND window) {
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    return IsHostClass(className);
}

} // namespace

DefWindowProcRecorder::DefWindowProcRecorder()
    : hook("user32.dll", "DefWindowProcW", reinterpret_cast<void*>(&Record)) {
    ExpectInstalled(hook, "DefWindowProcW");
    defWindowProcRecorder = this;
}

DefWindowProcRecorder::~DefWindowProcRecorder() {
    defWindowProcRecorder = nullptr;
}

int DefWindowProcRecorder::Count(HWND window, UINT message) const {
    int matching = 0;
    for (const Call& call : calls) {
        matching += call.window == window && call.message == message ? 1 : 0;
    }
    return matching;
}

LRESULT WINAPI DefWindowProcRecorder::Record(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
    DefWindowProcRecorder* self = defWindowProcRecorder;
    // Stored before forwarding, because the original may send further messages that re-enter here;
    // the list thus keeps the order in which calls began.
    self->calls.push_back({window, message});
    return self->hook.Original<decltype(&DefWindowProcW)>()(window, message, wparam, lparam);
}

ShowWindowRecorder::ShowWindowRecorder()
    : hook("user32.dll", "ShowWindow", reinterpret_cast<void*>(&Record)) {
    ExpectInstalled(hook, "ShowWindow");
    showWindowRecorder = this;
}

ShowWindowRecorder::~ShowWindowRecorder() {
    showWindowRecorder = nullptr;
}

std::vector<int> ShowWindowRecorder::Commands(HWND window) const {
    std::vector<int> matching;
    for (const Call& call : calls) {
        if (call.window == window) {
            matching.push_back(call.command);
        }
    }
    return matching;
}

std::vector<int> ShowWindowRecorder::HostWindowCommands() const {
    std::vector<int> matching;
    for (const Call& call : calls) {
        if (call.hostWindow) {
            matching.push_back(call.command);
        }
    }
    return matching;
}

BOOL WINAPI ShowWindowRecorder::Record(HWND window, int command) {
    ShowWindowRecorder* self = showWindowRecorder;
    // The class is looked up now, since the window may be gone when the test asks.
    self->calls.push_back({window, command, IsHostWindow(window)});
    return self->hook.Original<decltype(&ShowWindow)>()(window, command);
}

// Lets GoogleTest print readable values when a comparison of calls fails.
std::ostream& operator<<(std::ostream& out, const DarkModeCall& call) {
    return out << "{attribute " << call.attribute << ", value " << call.value << ", size "
               << call.size << "}";
}

DwmAttributeRecorder::DwmAttributeRecorder()
    : hook("dwmapi.dll", "DwmSetWindowAttribute", reinterpret_cast<void*>(&Record)) {
    ExpectInstalled(hook, "DwmSetWindowAttribute");
    dwmAttributeRecorder = this;
}

DwmAttributeRecorder::~DwmAttributeRecorder() {
    dwmAttributeRecorder = nullptr;
}

std::vector<DarkModeCall> DwmAttributeRecorder::Calls(HWND window) const {
    std::vector<DarkModeCall> matching;
    for (const Call& call : recorded) {
        if (call.window == window) {
            matching.push_back(call.call);
        }
    }
    return matching;
}

// Wine may not implement the attribute, so the call is recorded and not passed on.
HRESULT WINAPI DwmAttributeRecorder::Record(HWND window, DWORD attribute, LPCVOID value,
                                            DWORD size) {
    // The value is read only if the size fits a BOOL. Otherwise -1 is stored, distinct from TRUE
    // and FALSE: a size of 1 gives value -1, size 1.
    BOOL flag = size == sizeof(BOOL) ? *static_cast<const BOOL*>(value) : -1;
    dwmAttributeRecorder->recorded.push_back({window, {attribute, flag, size}});
    return S_OK;
}

WindowClassRecorder::WindowClassRecorder()
    : registerHook("user32.dll", "RegisterClassW", reinterpret_cast<void*>(&RecordRegister)),
      unregisterHook("user32.dll", "UnregisterClassW", reinterpret_cast<void*>(&RecordUnregister)) {
    ExpectInstalled(registerHook, "RegisterClassW");
    ExpectInstalled(unregisterHook, "UnregisterClassW");
    windowClassRecorder = this;
}

WindowClassRecorder::~WindowClassRecorder() {
    windowClassRecorder = nullptr;
}

ATOM WINAPI WindowClassRecorder::RecordRegister(const WNDCLASSW* windowClass) {
    WindowClassRecorder* self = windowClassRecorder;
    if (IsHostClass(windowClass->lpszClassName)) {
        // Counts attempts, whatever the original returns: registering the same class twice gives 2
        // even though the second call fails.
        ++self->registrations;
    }
    return self->registerHook.Original<decltype(&RegisterClassW)>()(windowClass);
}

BOOL WINAPI WindowClassRecorder::RecordUnregister(LPCWSTR className, HINSTANCE instance) {
    WindowClassRecorder* self = windowClassRecorder;
    // Unregistering by atom is forwarded but not counted, as IsHostClass accepts names only.
    if (IsHostClass(className)) {
        ++self->unregistrations;
    }
    return self->unregisterHook.Original<decltype(&UnregisterClassW)>()(className, instance);
}

} // namespace mivo::test

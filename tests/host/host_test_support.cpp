/*
 * Gives the host's tests message pumping, window rectangles and two objects that change something
 * outside the test: the registry's theme value and the C runtime's descriptor 2. Both objects save
 * the old state when made and put it back when destroyed, so they belong in a scope around the
 * code under test.
 */
#include "host_test_support.h"

#include "win32_window.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <io.h>
#include <ostream>
#include <sstream>

namespace mivo::test {
namespace {

constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// No value is a state of its own: it lets the destructor remove the value again instead of writing
// some default.
std::optional<DWORD> ReadLightTheme() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD,
                     nullptr, &value, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

// Edges to size: left 10, top 20, right 110, bottom 70 gives (10, 20) 100x50.
Box BoxOf(const RECT& rect) {
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

} // namespace

void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMilliseconds) {
    ULONGLONG deadline = GetTickCount64() + timeoutMilliseconds;
    while (!done()) {
        if (GetTickCount64() > deadline) {
            return false;
        }
        // Wakes for a message or after 10 ms, so a condition that no message brings about is
        // noticed too.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        PumpMessages();
    }
    return true;
}

std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << "(" << box.x << ", " << box.y << ") " << box.width << "x" << box.height;
}

Box WindowBox(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return BoxOf(rect);
}

Box ChildBox(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    // Maps the rectangle's two corners: with the parent's client area at (100, 200), a child at
    // (110, 220) on screen gives (10, 20).
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return BoxOf(rect);
}

Box ClientBox(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return BoxOf(rect);
}

HWND FindHostWindow(const wchar_t* title) {
    return FindWindowW(host::kWindowClassName, title);
}

LightThemeSetting::LightThemeSetting(std::optional<DWORD> value) : previous(ReadLightTheme()) {
    Set(value);
}

LightThemeSetting::~LightThemeSetting() {
    Set(previous);
}

void LightThemeSetting::Set(std::optional<DWORD> value) {
    if (value) {
        RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", REG_DWORD,
                        &*value, sizeof(DWORD));
    } else {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme");
    }
}

StderrCapture::StderrCapture() {
    wchar_t folder[MAX_PATH];
    wchar_t file[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"err", 0, file);
    path = file;
    // Empties the buffer first, or text from before the capture would end up in it.
    std::fflush(stderr);
    savedDescriptor = _dup(2);
    // Binary mode keeps "\n" without a CR.
    int capture = _wopen(path.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY);
    _dup2(capture, 2);
    // Descriptor 2 keeps the file open from here on.
    _close(capture);
}

StderrCapture::~StderrCapture() {
    Restore();
    DeleteFileW(path.c_str());
}

void StderrCapture::Restore() {
    // Text() and the destructor both come here; -1 makes the second call do nothing.
    if (savedDescriptor < 0) {
        return;
    }
    std::fflush(stderr);
    _dup2(savedDescriptor, 2);
    _close(savedDescriptor);
    savedDescriptor = -1;
}

std::string StderrCapture::Text() {
    // Ends the capture: later output goes to the old stderr, and a second call returns the same
    // text.
    Restore();
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace mivo::test

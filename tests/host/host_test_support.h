// Helpers shared by the host's tests: message pumping, window geometry, the light/dark setting
// in the registry and stderr capture.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace mivo::test {

// Handles every message that is already waiting.
void PumpMessages();
// Handles messages until done() is true; false when that takes longer than the timeout.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMilliseconds = 5000);

struct Box {
    int x;
    int y;
    int width;
    int height;
    bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Box& box);

Box WindowBox(HWND window);
// The child's rectangle in its parent's client coordinates.
Box ChildBox(HWND child);
Box ClientBox(HWND window);

HWND FindHostWindow(const wchar_t* title);

// Sets, or with nullopt removes, HKCU's AppsUseLightTheme; puts the old state back at the end.
class LightThemeSetting {
public:
    explicit LightThemeSetting(std::optional<DWORD> value);
    ~LightThemeSetting();
    void Set(std::optional<DWORD> value);

private:
    std::optional<DWORD> previous;
};

// Collects what is written to the C runtime's stderr while it lives.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    std::string Text();

private:
    void Restore();
    int savedDescriptor = -1;
    std::wstring path;
};

} // namespace mivo::test

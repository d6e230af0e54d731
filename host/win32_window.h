#pragma once

#include <windows.h>

#include <string>

namespace mivo::host {

inline constexpr wchar_t kWindowClassName[] = L"HOST_RUNNER_WIN32_WINDOW";

// A top-level window, hidden until ShowNormal, sized for the DPI of its monitor and keeping one
// child window (the content) over its whole client area.
class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();

    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // origin and size are in 96-DPI units.
    bool Open(const std::wstring& title, const Point& origin, const Size& size);
    void Teardown();
    bool ShowNormal();
    // Shows a window hidden by Hide, restores a minimised one and puts a shown one in the
    // foreground. False without a window.
    bool BringForward();
    // Hidden on purpose (closed to the tray, or a hidden start): it stays so on the engine's
    // first frame, until BringForward.
    void Hide();
    bool HiddenOnPurpose() const { return hiddenOnPurpose; }
    void AttachContent(HWND content);
    void SetQuitWhenClosed(bool quitWhenClosed);
    RECT ClientRect();
    HWND WindowHandle() const { return windowHandle; }

protected:
    virtual LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool AfterCreate();
    virtual void BeforeDestroy();

private:
    friend LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                             LPARAM lparam) noexcept;

    bool quitWhenClosed = false;
    bool hiddenOnPurpose = false;
    HWND windowHandle = nullptr;
    HWND contentHandle = nullptr;
};

LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

} // namespace mivo::host

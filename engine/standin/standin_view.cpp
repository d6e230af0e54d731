#include "standin_state.h"

namespace mivo::engine::standin {
namespace {

constexpr wchar_t kViewClassName[] = L"MivoStandInEngineView";
constexpr UINT kPresentFrameMessage = WM_APP + 1;
constexpr COLORREF kViewColour = RGB(0x0A, 0x4D, 0x2F);

ViewController* controllerOf(HWND window) {
    return reinterpret_cast<ViewController*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    HBRUSH brush = CreateSolidBrush(kViewColour);
    FillRect(dc, &paint.rcPaint, brush);
    DeleteObject(brush);
    EndPaint(window, &paint);
}

LRESULT CALLBACK viewWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case kPresentFrameMessage:
        if (ViewController* controller = controllerOf(window)) {
            presentFrame(*controller);
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paint(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

void registerViewClass() {
    static bool registered = false;
    if (registered) {
        return;
    }
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = viewWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kViewClassName;
    registered = RegisterClassW(&windowClass) != 0;
}

} // namespace

HWND createViewWindow(HWND parent, int width, int height) {
    registerViewClass();
    return CreateWindowExW(0, kViewClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                           width, height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

void requestFrame(ViewController& controller) {
    if (state().framesHeld) {
        ++controller.heldFrames;
        return;
    }
    PostMessageW(controller.view.window, kPresentFrameMessage, 0, 0);
}

// Frames are drawn off screen by a real engine, so presenting does not wait for the window to
// be visible; the view paints whatever was presented last.
void presentFrame(ViewController& controller) {
    ++state().counters.framesPresented;
    InvalidateRect(controller.view.window, nullptr, FALSE);
    Engine& engine = *controller.engine;
    NextFrameCallback callback = engine.nextFrame;
    if (callback == nullptr) {
        return;
    }
    engine.nextFrame = nullptr;
    ++state().counters.nextFrameCallbacksRun;
    callback(engine.nextFrameContext);
}

} // namespace mivo::engine::standin

#include "standin_state.h"

namespace mivo::engine::standin {
namespace {

constexpr wchar_t kViewClassName[] = L"MivoStandInEngineView";
constexpr UINT kPresentFrameMessage = WM_APP + 1;
constexpr COLORREF kViewColour = RGB(0x0A, 0x4D, 0x2F);

ViewController* ControllerOf(HWND window) {
    return reinterpret_cast<ViewController*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    HBRUSH brush = CreateSolidBrush(kViewColour);
    FillRect(dc, &paint.rcPaint, brush);
    DeleteObject(brush);
    EndPaint(window, &paint);
}

LRESULT CALLBACK ViewWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case kPresentFrameMessage:
        if (ViewController* controller = ControllerOf(window)) {
            PresentFrame(*controller);
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

void RegisterViewClass() {
    static bool registered = false;
    if (registered) {
        return;
    }
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ViewWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kViewClassName;
    registered = RegisterClassW(&windowClass) != 0;
}

} // namespace

HWND CreateViewWindow(HWND parent, int width, int height) {
    RegisterViewClass();
    return CreateWindowExW(0, kViewClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                           width, height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

void RequestFrame(ViewController& controller) {
    if (GetState().framesHeld) {
        ++controller.heldFrames;
        return;
    }
    PostMessageW(controller.view.window, kPresentFrameMessage, 0, 0);
}

// Frames are drawn off screen by a real engine, so presenting does not wait for the window to
// be visible; the view paints whatever was presented last.
void PresentFrame(ViewController& controller) {
    ++GetState().counters.framesPresented;
    InvalidateRect(controller.view.window, nullptr, FALSE);
    Engine& engine = *controller.engine;
    NextFrameCallback callback = engine.nextFrame;
    if (callback == nullptr) {
        return;
    }
    engine.nextFrame = nullptr;
    ++GetState().counters.nextFrameCallbacksRun;
    callback(engine.nextFrameContext);
    // After the host's callback: whatever the first frame does to the window is done by then.
    AppendReportLine("frame", "callback run");
    // The host has shown its window: the program is running as a user sees it.
    FaultWhenAsked(L"after-first-frame");
}

} // namespace mivo::engine::standin

/*
 * Ties the engine to the life of a top-level window: it starts once the window exists, sees the
 * messages that reach HandleMessage before the base class does, and stops before the base class's
 * own teardown. viewController doubles as the sign that there is an engine to ask; once
 * BeforeDestroy has emptied it, messages go straight to Win32Window and hand-overs are turned
 * down.
 */
#include "engine_window.h"

#include "plugin_registration.h"

namespace mivo::host {
namespace {

// The context is the window that AfterCreate registered. HostWindow may have called Hide() before
// this frame arrives, and then the window must not pop up.
void ShowOnFirstFrame(void* context) {
    auto* window = static_cast<EngineWindow*>(context);
    if (!window->HiddenOnPurpose()) {
        window->ShowNormal();
    }
}

} // namespace

EngineWindow::EngineWindow(const engine::EngineProject& project) : project(project) {
}

EngineWindow::~EngineWindow() = default;

bool EngineWindow::AfterCreate() {
    if (!Win32Window::AfterCreate()) {
        return false;
    }
    RECT rect = ClientRect();
    viewController = std::make_unique<EngineViewController>(rect.right - rect.left,
                                                            rect.bottom - rect.top, project);
    // The controller object exists even when its engine or view could not be made, so both are
    // checked before plugins and content rely on them.
    if (viewController->Engine() == nullptr || viewController->View() == nullptr) {
        return false;
    }
    RegisterAllPlugins(viewController->Engine());
    AttachContent(viewController->ViewWindow());
    MivoEngineSetNextFrameCallback(viewController->Engine(), ShowOnFirstFrame, this);
    // A frame the engine presented before the callback was set would otherwise be the last
    // one for a while, and the window would stay hidden.
    viewController->ForceRedraw();
    return true;
}

bool EngineWindow::TakeHandOver(const std::optional<std::string>& link) {
    // Coming forward goes first: when that fails the link is not opened, and the caller learns
    // that nothing was taken.
    if (viewController == nullptr || !BringForward()) {
        return false;
    }
    if (link) {
        viewController->OpenLink(*link);
    }
    return true;
}

void EngineWindow::BeforeDestroy() {
    if (viewController != nullptr) {
        // Cleared first: while the engine shuts down, messages still pass through HandleMessage.
        std::unique_ptr<EngineViewController> stopping = std::move(viewController);
        stopping.reset();
    }
    Win32Window::BeforeDestroy();
}

LRESULT EngineWindow::HandleMessage(HWND hwnd, UINT message, WPARAM wparam,
                                    LPARAM lparam) noexcept {
    if (viewController != nullptr) {
        std::optional<LRESULT> consumed =
            viewController->HandleTopLevelWindowProc(hwnd, message, wparam, lparam);
        if (consumed) {
            return *consumed;
        }
    }
    if (message == WM_FONTCHANGE && viewController != nullptr) {
        viewController->ReloadSystemFonts();
    }
    // Font changes get here too, since reloading the fonts does not consume the message.
    return Win32Window::HandleMessage(hwnd, message, wparam, lparam);
}

} // namespace mivo::host

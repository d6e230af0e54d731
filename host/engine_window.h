#pragma once

#include "engine_project.h"
#include "engine_view_controller.h"
#include "win32_window.h"

#include <memory>
#include <optional>
#include <string>

namespace mivo::host {

// The host's top-level window with the UI engine's view as its content. It shows itself once
// the engine has presented a frame.
class EngineWindow : public Win32Window {
public:
    explicit EngineWindow(const engine::EngineProject& project);
    ~EngineWindow() override;

    // What a later start handed over: the window comes forward, then the engine gets the link.
    // False once the window or the engine is gone.
    bool TakeHandOver(const std::optional<std::string>& link);

protected:
    LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool AfterCreate() override;
    void BeforeDestroy() override;

private:
    engine::EngineProject project;
    // Declared last, so that on the failure path of AfterCreate the engine stops before the
    // project goes and before Win32Window destroys the hidden window.
    std::unique_ptr<EngineViewController> viewController;
};

} // namespace mivo::host

#pragma once

#include "engine_api.h"
#include "engine_project.h"

#include <windows.h>

#include <optional>
#include <string>

namespace mivo::host {

// Owns a running engine and its view. Destroying it shuts the engine down.
class EngineViewController {
public:
    // Creates the engine from the project, then the view controller for it. When that fails
    // the reason goes to stderr and the object is left without a view (and maybe an engine).
    EngineViewController(int width, int height, const engine::EngineProject& project);
    ~EngineViewController();

    EngineViewController(const EngineViewController&) = delete;
    EngineViewController& operator=(const EngineViewController&) = delete;

    engine::EngineRef Engine() const { return engine; }
    engine::ViewRef View() const { return view; }
    HWND ViewWindow() const;

    void ForceRedraw();
    // The engine's result when it consumed the message.
    std::optional<LRESULT> HandleTopLevelWindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                                    LPARAM lparam);
    void ReloadSystemFonts();
    void OpenLink(const std::string& utf8Link);

private:
    engine::EngineRef engine = nullptr;
    engine::ViewControllerRef controller = nullptr;
    engine::ViewRef view = nullptr;
};

} // namespace mivo::host

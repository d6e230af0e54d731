#include "host_main.h"

#include "command_line.h"
#include "debug_console.h"
#include "engine_project.h"
#include "engine_window.h"

#include <windows.h>

#include <objbase.h>

namespace mivo::host {

int RunHost() {
    // Started from a console, diagnostics go there; under a debugger without one, to a new one.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
        OpenDebugConsole();
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    engine::EngineProject project(engine::kProjectFolderName);
    project.entryPointArguments = CollectArguments();

    EngineWindow window(project);
    if (!window.Open(L"Mivo CRM Desktop", {10, 10}, {1280, 720})) {
        return 1;
    }
    window.SetQuitWhenClosed(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CoUninitialize();
    return 0;
}

} // namespace mivo::host
